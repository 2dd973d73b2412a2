// A device's configuration file read as a profile (its block index, user
// groups, resources, texts and FILESET entries) and merged into a device
// built from the sample profile that has every place user groups hang from.

#include "profiles/fichero_cfg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "model/lista_elementos.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

std::string Configuracion(const char* modelo) { return prueba::DirDatos() + "/configs/CFG_" + modelo + ".cfp"; }
std::string Perfil(const char* modelo) {
  return prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/" + modelo + ".prp";
}
std::string Erroneo(const char* nombre) { return prueba::DirDatos() + "/pruebas/" + nombre; }

// Drops each carriage return wherever it stands. The tests need this because the sample files end
// their lines in CR LF, while edits inside a text and the LF comparison work on plain line feeds.
std::string SinRetornos(std::string texto) {
  std::string salida;
  for (char c : texto) {
    if (c != '\r') salida += c;
  }
  return salida;
}

// What a read brings, member by member: the acronym of each group ("-" for
// none) and the counts of the tables.
std::string Resumen(const LD_CFP* p) {
  // The order of the marks is fixed: two state groups, five settings groups, two action groups,
  // then resources, texts and FILESET. Resources show as signals/magnitudes/commands, so a full
  // sample ends in "4/2/1 T F3", where 3 is the number of FILESET entries. The expected strings
  // across the tests depend on this order.
  std::string r;
  // Adds a space after the mark it writes, which is why the resources part below starts without
  // one while the texts and FILESET parts bring their own.
  auto grupo = [&r](const char* acro) { r += std::string(acro != nullptr ? acro : "-") + " "; };
  grupo(p->p_grp_est_1 ? p->p_grp_est_1->acro : nullptr);
  grupo(p->p_grp_est_2 ? p->p_grp_est_2->acro : nullptr);
  for (const GRUPO_AJUSTES_PRC* g : {p->p_grp_ajs_1, p->p_grp_ajs_2, p->p_grp_ajs_3, p->p_grp_ajs_4, p->p_grp_ajs_5}) {
    grupo(g ? g->acro : nullptr);
  }
  grupo(p->p_grp_acs_1 ? p->p_grp_acs_1->acro : nullptr);
  grupo(p->p_grp_acs_2 ? p->p_grp_acs_2->acro : nullptr);
  r += p->p_recursos ? std::to_string(p->p_recursos->n_rec_sens) + "/" + std::to_string(p->p_recursos->n_rec_mags) +
                           "/" + std::to_string(p->p_recursos->n_rec_mandos)
                     : std::string("-");
  r += p->p_textos ? " T" : " -";
  r += p->p_fileset ? " F" + std::to_string(p->p_fileset->num) : std::string(" -");
  return r;
}

// Twelve dashes: nine for the groups and one each for resources, texts and FILESET. A member added
// to Resumen needs one more here.
constexpr const char* kNada = "- - - - - - - - - - - -";

// Reads configuration files without any device. Lee hands the raw result of LeeFicheroCfg to an
// owning FicheroCfg, so a test that keeps a pointer into the profile must keep the FicheroCfg too.
class FicheroCfgPrueba : public prueba::PruebaConEntorno {
 protected:
  FicheroCfg Lee(const std::string& path) { return FicheroCfg(LeeFicheroCfg(path.c_str(), false)); }
  // Goes through a real file, since the reader takes a path. Each call overwrites the same
  // prueba.cfp, so a test can read many texts in turn but cannot go back to an earlier one.
  FicheroCfg LeeTexto(const std::string& texto) {
    prueba::EscribeFichero(dir() / "prueba.cfp", texto);
    return Lee((dir() / "prueba.cfp").string());
  }
};

TEST_F(FicheroCfgPrueba, BlockEntriesAreFortyBytesAndPointAtTheEndOfTheirHeaderLine) {
  // Fits a 32-byte name with its terminator followed by an 8-byte position, which agrees with the
  // cut to 31 characters checked in the long-name test.
  static_assert(sizeof(BLOQUE_CFG) == 40);
  INDICE_BLOQUES_CFG indice;
  ASSERT_TRUE(IndexaBloquesCfg(Configuracion("PUQ50000"), indice));
  std::vector<std::string> nombres;
  for (const BLOQUE_CFG& b : indice) nombres.push_back(b.nombre);
  // The expected names are in alphabetical order because the index iterates by name, not by place
  // in the file. Compare positions when the order of the blocks in the file matters.
  EXPECT_EQ(nombres, (std::vector<std::string>{"AJUSTES_61850", "CFG_BRIMWELL", "CFG_CABECERA", "CFG_RECURSOS",
                                               "CFG_TEXTOS", "CJTO_AJS_P30", "ESTADO_61850", "FILESET",
                                               "MANIOBRAS_61850", "TBL_CONV_AJS_P30"}));
  CFlujoTexto f;
  ASSERT_TRUE(f.Abre(Configuracion("PUQ50000")));
  for (const BLOQUE_CFG& b : indice) {
    SCOPED_TRACE(b.nombre);
    const std::string cabecera = std::string("[{") + b.nombre + "]";
    // A block's position is the offset just past the closing bracket of its header, so going back
    // by the header's length lands on its "[". For "[{FILESET]" that is 10 characters.
    const int64_t inicio = b.posicion - static_cast<int64_t>(cabecera.size());
    ASSERT_TRUE(f.Situa(inicio));
    std::string leido;
    // Runs one step past the header's length on purpose, to take in the character at the stored
    // position itself. CFlujoTexto gives a line feed there even though the file has CR LF.
    for (std::size_t i = 0; i <= cabecera.size(); ++i) leido += static_cast<char>(f.Lee());
    EXPECT_EQ(leido, cabecera + "\n");
  }
  // The search returns the address of the entry inside the index, not a copy, so the result lasts
  // no longer than the index it came from.
  EXPECT_EQ(BuscaBloqueCfg(indice, "FILESET"), &*indice.find(std::string_view("FILESET")));
  EXPECT_EQ(BuscaBloqueCfg(indice, "fileset"), nullptr);  // names count their case
  EXPECT_EQ(BuscaBloqueCfg(indice, nullptr), nullptr);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(FicheroCfgPrueba, FirstOfTwoSameNamedBlocksWinsAndLongNamesAreCut) {
  INDICE_BLOQUES_CFG indice;
  ASSERT_TRUE(IndexaBloquesCfg(Erroneo("cfg_bloque_repetido.cfp"), indice));
  // Both headers have the same name and the index holds one entry per name. Position 15 below
  // shows which one stayed: "[{ESTADO_61850]" is 2 + 12 + 1 characters long, at the very start of
  // the file.
  ASSERT_EQ(indice.size(), 1u);
  EXPECT_EQ(indice.begin()->posicion, 15);  // the first header, 15 characters before its line feed
  EXPECT_EQ(Resumen(Lee(Erroneo("cfg_bloque_repetido.cfp")).get()), "EST\\USR EST\\USR2 - - - - - - - - - -");

  ASSERT_TRUE(IndexaBloquesCfg(Erroneo("cfg_nombre_bloque_largo.cfp"), indice));
  ASSERT_EQ(indice.size(), 1u);
  // The stored name keeps 31 characters. A search compares whole names, so neither the uncut name
  // nor the plain "ESTADO_61850" it begins with finds this block, and its contents are not read as
  // state groups.
  EXPECT_STREQ(indice.begin()->nombre, "ESTADO_61850_XXXXXXXXXXXXXXXXXX");
  EXPECT_EQ(BuscaBloqueCfg(indice, "ESTADO_61850_XXXXXXXXXXXXXXXXXXXXXXXXXXX"), nullptr);
  EXPECT_EQ(BuscaBloqueCfg(indice, "ESTADO_61850"), nullptr);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// Each bad file: what is read and what the user is told.
TEST_F(FicheroCfgPrueba, BadFilesLoseOnlyTheirFaultyPart) {
  // The notices are matched in order and by substring, but their number must be exact, so an
  // additional message fails the case just as a lost one does.
  struct Caso {
    const char* fichero;
    const char* resumen;
    std::vector<std::string> avisos;
  };
  // Faults cost the group they are in and leave the ones already read: with an acronym repeated
  // across two action groups, the first group stays and the second is dropped. The file with an
  // unsupported setting type reads here without a message, because that setting is refused later,
  // when the groups are merged into a device.
  const Caso casos[] = {
      {"no_existe.cfp", kNada, {"error=", "No se puede abrir el fichero de lectura:"}},
      {"cfg_sin_bloques.cfp", kNada, {"No ha ningun bloque"}},
      {"cfg_bloque_repetido.cfp", "EST\\USR EST\\USR2 - - - - - - - - - -", {}},
      {"cfg_un_grupo_estado.cfp",
       "EST\\USR - - - - - - - - - - -",
       {"Carácter no esperado:CogeSeparador()", "tkMsgLINE5FIELD7"}},
      {"cfg_acronimo_en_dos_grupos_acciones.cfp", "- - - - - - - ACS\\USR1 - - - -", {"Acrónimo repetido:USR_REP"}},
      {"cfg_tipo_ajuste_no_admitido.cfp", "- - AJS\\USR AJS\\USR2 - - - - - - - -", {}},
      {"cfg_nombre_bloque_largo.cfp", kNada, {}},
      {"cfg_linea_larga.cfp", "EST\\USR EST\\USR2 - - - - - - - - - -", {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.fichero);
    // Messages pile up in the host until cleared, and the count below must belong to this file
    // alone.
    host().Clear();
    FicheroCfg cfp = Lee(Erroneo(caso.fichero));
    // Even a file that does not exist yields a profile object, with its members empty. Resumen
    // dereferences it, so a null result has to stop the test here.
    ASSERT_TRUE(cfp);
    EXPECT_EQ(Resumen(cfp.get()), caso.resumen);
    const auto cajas = TextosCajas();
    // Has to be an ASSERT: the loop below indexes the expected notices by the number of messages
    // shown, and would run past their end if there were more.
    ASSERT_EQ(cajas.size(), caso.avisos.size()) << testing::PrintToString(cajas);
    for (std::size_t i = 0; i < cajas.size(); ++i)
      EXPECT_NE(cajas[i].find(caso.avisos[i]), std::string::npos) << cajas[i];
  }
}

TEST_F(FicheroCfgPrueba, LongLinesAreReadWholeAndTheirTextsCut) {
  FicheroCfg cfp = Lee(Erroneo("cfg_linea_larga.cfp"));
  ASSERT_TRUE(cfp && cfp->p_grp_est_1);
  // Both texts stop at 99 characters plus the terminator, however long the field is in the file.
  // The element after the long group line is still read, so the remainder of a long line is not
  // taken for a new one.
  EXPECT_EQ(std::strlen(cfp->p_grp_est_1->texto_leido), 99u);
  ASSERT_EQ(cfp->p_grp_est_1->num_elems, 1);
  EXPECT_EQ(std::strlen(static_cast<ESTADO_PRC*>(cfp->p_grp_est_1->p_elems[0].p)->texto), 99u);
  // A fault after the long lines is told with its own line number.
  std::string texto = SinRetornos(prueba::LeeFichero(Erroneo("cfg_linea_larga.cfp")));
  texto.replace(texto.find("USR_E2,"), 7, "USR_E2,\n");
  LeeTexto(texto);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "tkMsgLINE5FIELD")) << testing::PrintToString(TextosCajas());
}

// The sample configurations and the bad files read the same with LF line
// ends: same blocks, groups and message lines.
TEST_F(FicheroCfgPrueba, CrLfAndLfFilesGiveTheSameBlocksGroupsAndMessages) {
  std::vector<std::string> ficheros = {Configuracion("PUQ50000"), Configuracion("AKVE3000")};
  // Picks up whatever .cfp files the directory holds, so a bad file added there for another test
  // is compared in both forms without touching this list.
  for (const auto& e : std::filesystem::directory_iterator(prueba::DirDatos() + "/pruebas")) {
    if (e.path().extension() == ".cfp") ficheros.push_back(e.path().string());
  }
  for (const auto& path : ficheros) {
    SCOPED_TRACE(path);
    const std::string bytes = prueba::LeeFichero(path);
    // Without CR LF in the source, both copies would be identical and the comparison would prove
    // nothing. Sample files must therefore keep their CR LF ends when they are edited or stored.
    ASSERT_NE(bytes.find("\r\n"), std::string::npos);
    prueba::EscribeFichero(dir() / "lf.cfp", SinRetornos(bytes));
    prueba::EscribeFichero(dir() / "crlf.cfp", bytes);
    INDICE_BLOQUES_CFG a, b;
    // The results are not checked, because the bad files are in the list too and some have no
    // blocks to index. What counts is that both copies give the same index.
    IndexaBloquesCfg((dir() / "crlf.cfp").string(), a);
    IndexaBloquesCfg((dir() / "lf.cfp").string(), b);
    ASSERT_EQ(a.size(), b.size());
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      EXPECT_STREQ(i->nombre, j->nombre);
      // The byte offsets of the two copies drift apart by one with each line, so equal positions
      // mean that they are counted without carriage returns. Seeking must use that same count.
      EXPECT_EQ(i->posicion, j->posicion);
    }
    // Forgets what indexing may have shown, so that the two lists compared below hold the messages
    // of one read each.
    host().Clear();
    // The temporary profile lives until the end of the full expression, long enough for Resumen to
    // build a string that holds no pointers into it.
    const std::string con_retornos = Resumen(Lee((dir() / "crlf.cfp").string()).get());
    const auto cajas_con_retornos = TextosCajas();
    host().Clear();
    EXPECT_EQ(Resumen(Lee((dir() / "lf.cfp").string()).get()), con_retornos);
    EXPECT_EQ(TextosCajas(), cajas_con_retornos);
  }
}

TEST_F(FicheroCfgPrueba, FullSampleFillsEveryMember) {
  FicheroCfg cfp = Lee(Configuracion("PUQ50000"));
  ASSERT_TRUE(cfp);
  // The only summary here with no dash in it: all nine groups, three resource tables, texts and
  // FILESET present.
  EXPECT_EQ(Resumen(cfp.get()),
            "EST\\MEDS\\USR EST\\UNIDS\\USR AJS\\MSUC\\USR AJS\\USR AJS\\SOE\\USR AJS\\FCLT\\USR AJS\\SVRT\\USR "
            "ACS\\USR1 ACS\\USR2 4/2/1 T F3");
  EXPECT_EQ(cfp->p_grp_ajs_2->num_elems, 5);
  EXPECT_STREQ(cfp->p_recursos->p_rec_mags[0].texto, "Potencia aparente");  // from the file's own texts
  EXPECT_EQ(cfp->p_recursos->p_rec_mags[1].num_ops, 3);
  EXPECT_EQ(cfp->p_recursos->p_rec_mandos[0].num_estados, 3);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // A null path with the second argument set gives an empty profile and no message, unlike a path
  // to a missing file, which shows two.
  EXPECT_EQ(Resumen(FicheroCfg(LeeFicheroCfg(nullptr, true)).get()), kNada);
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(FicheroCfgPrueba, TwoSettingsGroupsThenTheEndLineLeaveTheOtherThreeEmpty) {
  FicheroCfg cfp = Lee(Configuracion("AKVE3000"));
  ASSERT_TRUE(cfp);
  // The last three settings groups stay null without a message, as do the action groups, so code
  // using a profile must test each member. "4/2/0" shows resources present with an empty command
  // table.
  EXPECT_EQ(Resumen(cfp.get()),
            "EST\\MEDS\\USR EST\\UNIDS\\USR AJS\\MSUC\\USR AJS\\USR - - - - - 4/2/0 T -");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// The element X is in both groups of each block. The second state group is kept, while the second
// action group is dropped whole. Exactly one message proves that the repeat among the states goes
// unreported.
TEST_F(FicheroCfgPrueba, StateGroupsMayShareAcronymsButActionGroupsMayNot) {
  FicheroCfg cfp = LeeTexto(
      "[{ESTADO_61850]\nGRUPOESTADO,EST\\A,A,0,1\n  ESTADO,X,X,,0,52\n"
      "GRUPOESTADO,EST\\B,B,0,1\n  ESTADO,X,X,,0,52\n[}ESTADO_61850]\n"
      "[{MANIOBRAS_61850]\nGRUPOACCIONES,ACS\\A,A,0,1\n  ACCION,X,72,ECO,Tabla,,0\n"
      "GRUPOACCIONES,ACS\\B,B,0,1\n  ACCION,X,72,ECO,Tabla,,0\n[}MANIOBRAS_61850]\n");
  ASSERT_TRUE(cfp);
  EXPECT_EQ(Resumen(cfp.get()), "EST\\A EST\\B - - - - - ACS\\A - - - -");
  EXPECT_EQ(TextosCajas().size(), 1u);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Acrónimo repetido:X"));
}

TEST_F(FicheroCfgPrueba, ThirdSettingsGroupKeepsTheLinesOfItsMessages) {
  std::string grupos;
  for (int i = 1; i <= 2; ++i)
    grupos += "GRUPOAJUSTES,G" + std::to_string(i) + ",G,1\n  AJUSTE,A" + std::to_string(i) + ",A,,0,0,No,Sí,1\n";
  LeeTexto("[{AJUSTES_61850]\n" + grupos + "GRUPOAJUSTES,G3,G,1\n  AJUSTE,A3,A,,0,0,No,Sí,X\n[}AJUSTES_61850]\n");
  // The fault is in the seventh line.
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "tkMsgLINE7FIELD")) << testing::PrintToString(TextosCajas());
}

TEST_F(FicheroCfgPrueba, LogToolBlockIsFoundOrNot) {
  EXPECT_TRUE(TieneBloqueCfgBrimwell(Configuracion("PUQ50000")));
  EXPECT_FALSE(TieneBloqueCfgBrimwell(Configuracion("AKVE3000")));
  // The answer is false both when the block is absent and when the file cannot be indexed. A
  // caller that must tell these apart has just the messages to go by.
  EXPECT_FALSE(TieneBloqueCfgBrimwell(Erroneo("cfg_sin_bloques.cfp")));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "res == true"));
  host().Clear();
  EXPECT_FALSE(TieneBloqueCfgBrimwell((dir() / "no_existe.cfp").string()));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "No se puede abrir el fichero de lectura:"));
}

// Devices send these files: cut anywhere, grown past every limit or changed
// after their index was made, they are read or refused, never overrun.
TEST_F(FicheroCfgPrueba, TruncatedOversizedAndChangedFilesNeverOverrun) {
  const std::string bytes = prueba::LeeFichero(Configuracion("PUQ50000"));
  // The step of 37 bytes makes the cuts fall at 0, 37, 74 and so on, inside headers, fields and
  // line ends alike. Nothing is asserted about the contents: the reads have to return, whatever
  // they found.
  for (std::size_t corte = 0; corte < bytes.size(); corte += 37) {
    LeeTexto(bytes.substr(0, corte));
    host().Clear();
  }
  // Names and acronyms of 100000 characters, counts far beyond the rows that follow, and a count
  // of 99999999999, which does not fit in 32 bits (at most 2147483647). A count from the file must
  // be checked before it sizes or fills a table.
  const std::string grandes[] = {
      "[{" + std::string(100000, 'B') + "]\n",
      "[{ESTADO_61850]\nGRUPOESTADO,EST\\A," + std::string(100000, 'x') + ",0,1\n",
      "[{ESTADO_61850]\nGRUPOESTADO,EST\\A,A,0,1024\n  ESTADO,X,X,,0,52\n",
      "[{AJUSTES_61850]\nGRUPOAJUSTES,G,G,99999999999\n",
      "[{CFG_RECURSOS]\n10000\n1,1,C,N,C\n",
      "[{FILESET]\n20000\nF1,A,NULL,0\n",
      std::string(300000, '[') + "{X]",
  };
  for (const auto& texto : grandes) {
    FicheroCfg cfp = LeeTexto(texto);
    ASSERT_TRUE(cfp);
    // A group or table that announces more than the file delivers is dropped whole, not kept half
    // filled, so a non-null member can be walked up to its own count.
    EXPECT_EQ(cfp->p_grp_est_1, nullptr);
    EXPECT_EQ(cfp->p_recursos, nullptr);
    EXPECT_EQ(cfp->p_fileset, nullptr);
    host().Clear();
  }

  prueba::EscribeFichero(dir() / "cambia.cfp", bytes);
  INDICE_BLOQUES_CFG indice;
  ASSERT_TRUE(IndexaBloquesCfg((dir() / "cambia.cfp").string(), indice));
  // Cuts the file just before the settings block after it was indexed, so the index now holds a
  // position at or beyond the new end. The state block comes earlier in the file and can still be
  // read.
  prueba::EscribeFichero(dir() / "cambia.cfp", bytes.substr(0, bytes.find("[{AJUSTES_61850]")));
  // A plain LD_CFP, not the owning FicheroCfg, because the block readers are called one by one
  // here. The state trees they hang from it must be released by hand at the end.
  LD_CFP cfp;
  LeeAjustes61850(&cfp, (dir() / "cambia.cfp").string(), indice);
  EXPECT_EQ(cfp.p_grp_ajs_1, nullptr);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Aserción fallida: !feof(fp)"));
  LeeEstado61850(&cfp, (dir() / "cambia.cfp").string(), indice);
  ASSERT_NE(cfp.p_grp_est_1, nullptr);
  LiberaArbolEstadoPrc(cfp.p_grp_est_1);
  LiberaArbolEstadoPrc(cfp.p_grp_est_2);
}

// ---- merging into a device built from the PUQ50000 sample profile

template <class G, class P>
void CopiaGrupos(LOGICAL_DEVICE* ld, G* destino, const P* origen, int32_t tipo,
                 G* (*crea)(LOGICAL_DEVICE*, G*, const char*)) {
  // Walks depth first: the group made for a child becomes the destination of the next call, so
  // parents exist before their children. Elements of another type are leaves and are skipped. The
  // type passed must be the one that marks groups of P, since the cast relies on it alone.
  for (int32_t i = 0; i < origen->num_elems; ++i) {
    if (origen->p_elems[i].tipo != tipo) continue;
    const P* sub = static_cast<const P*>(origen->p_elems[i].p);
    CopiaGrupos(ld, crea(ld, destino, sub->acro), sub, tipo, crea);
  }
}

// Gives each test an empty device and a trace file. A test either calls ConstruyeDesdePerfil or
// builds small trees by hand, sets the path of the configuration file, calls IncorporaFicheroCfg
// and then searches the device's trees and tables.
class IncorporaCfg : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ActivaTraza(true, "traza.txt");
    ld_ = CreaLD();
  }
  void TearDown() override {
    // The merge creates the translator; in tests where it made none the pointer is null and
    // deleting it does nothing. Clearing it keeps LiberaLD from meeting a dangling pointer.
    delete ld_->p_traductor;
    ld_->p_traductor = nullptr;
    LiberaLD(ld_);
    ActivaTraza(false, "");
    PruebaConEntorno::TearDown();
  }

  // The profile's groups (no leaves) and resource tables, as the device
  // build leaves them before the configuration file is merged.
  void ConstruyeDesdePerfil(const char* modelo) {
    auto cab = prueba::LeeCabeceraFichero(Perfil(modelo));
    ASSERT_TRUE(cab);
    ld_->n_tablas = 4;
    // The three roots take a null parent and the profile's own acronym. That acronym matters
    // later: a path that the tree lacks falls back on the root by name.
    ld_->p_grp_est = prueba::GrupoEst(ld_, nullptr, cab->p_raiz_estado->acro);
    CopiaGrupos(ld_, ld_->p_grp_est, cab->p_raiz_estado, D_GRUPO_ESTADO_PRC, prueba::GrupoEst);
    ld_->p_grp_ajs = prueba::GrupoAju(ld_, nullptr, cab->p_raiz_ajustes->acro);
    CopiaGrupos(ld_, ld_->p_grp_ajs, cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC, prueba::GrupoAju);
    ld_->p_grp_acs = prueba::GrupoAcc(ld_, nullptr, cab->p_raiz_acciones->acro);
    CopiaGrupos(ld_, ld_->p_grp_acs, cab->p_raiz_acciones, D_GRUPO_ACCIONES_PRC, prueba::GrupoAcc);
    // Started once the last group is copied, so that the lists begin from the finished trees. The
    // list's element count is also what shows, in the test without a file, that nothing was
    // merged.
    IniciaListaAgrEst(ld_->p_grp_est);
    IniciaListaAgrAju(ld_->p_grp_ajs);
    IniciaListaAgrAcc(ld_->p_grp_acs);

    INDICE_BLOQUES_PERFIL indice;
    ASSERT_TRUE(IndexaBloquesPerfil(Perfil(modelo), indice));
    BloqueRecursos<CAB_BLOQUE_PRC_RECURSOS> r(LeeBloqueRecursos(
        Perfil(modelo), UbicacionBloque(indice, BuscaBloqueIndice(indice, "CFG_RECURSOS")), nullptr, false));
    ASSERT_TRUE(r);
    // Swaps counts together with their tables, so each table keeps a single owner: the device gets
    // the profile's, and r leaves with whatever the device had.
    std::swap(ld_->n_rec_sens, r->n_rec_sens);
    std::swap(ld_->p_rec_sens, r->p_rec_sens);
    std::swap(ld_->n_rec_mags, r->n_rec_mags);
    std::swap(ld_->p_rec_mags, r->p_rec_mags);
    std::swap(ld_->n_rec_mandos, r->n_rec_mandos);
    std::swap(ld_->p_rec_mandos, r->p_rec_mandos);
    // Points into the magnitudes table, so it can be looked up only after the swap above. The
    // merge later enlarges that table and has to renew this pointer.
    ld_->p_mag_tipofalta = BuscaMagnitudPorNumUniv(ld_, 100);
    // Each offset lies 0x100 below its dir_com counterpart: 0x4100 - 0x4000 and 0x900 - 0x800. The
    // merged part numbers show the same shift, with 3 in the file becoming 0x103 in the device.
    ld_->UserSD_UniversalOffset = 0x4000;
    ld_->dir_com_sens = 0x4100;
    ld_->UserSA_UniversalOffset = 0x800;
    ld_->dir_com_mags = 0x900;
    // Flag and path go together: with the flag off, the merge does nothing even though a path is
    // set. Tests that want another file overwrite the path after this call.
    ld_->hay_cfp_actual = true;
    std::snprintf(ld_->path_cfp_actual, sizeof ld_->path_cfp_actual, "%s", Configuracion(modelo).c_str());
  }

  // The search returns an untyped pointer and tells its type apart, so the cast is made only once
  // the type is that of a group. A leaf with the acronym gives null, the same as no match.
  template <class G>
  G* Grupo(G* raiz, const char* acro, int32_t tipo_grupo, void* (*busca)(const char*, G*, int32_t*)) {
    int32_t tipo = -1;
    void* p = busca(acro, raiz, &tipo);
    return p != nullptr && tipo == tipo_grupo ? static_cast<G*>(p) : nullptr;
  }
  GRUPO_AJUSTES* GrupoAju(const char* acro) { return Grupo(ld_->p_grp_ajs, acro, D_GRUPO_AJUSTES, BuscaElemAgrAju); }
  GRUPO_ESTADO* GrupoEst(const char* acro) { return Grupo(ld_->p_grp_est, acro, D_GRUPO_ESTADO, BuscaElemAgrEst); }
  // Cannot go through Grupo, because the search among actions takes a fourth argument.
  GRUPO_ACCIONES* GrupoAcc(const char* acro) {
    int32_t tipo = -1;
    void* p = BuscaElemAgrAcc(acro, ld_->p_grp_acs, &tipo, 0);
    return p != nullptr && tipo == D_GRUPO_ACCIONES ? static_cast<GRUPO_ACCIONES*>(p) : nullptr;
  }
  static std::string Traza() { return prueba::LeeFichero("traza.txt"); }

  LOGICAL_DEVICE* ld_ = nullptr;
};

TEST_F(IncorporaCfg, UserGroupsHangUnderTheirPathsAndAreFoundAfterwards) {
  ConstruyeDesdePerfil("PUQ50000");
  // Taken before the merge, to work out the order number that the new group must get.
  const int32_t hijos_ajs = ld_->p_grp_ajs->num_elems_agr_aju;
  IncorporaFicheroCfg(ld_);

  // The parent cannot be read off a group's acronym: AJS\SOE\USR hangs four levels down the
  // AJS\COMS branch. AJS\USR\LIM is different, as it comes nested in the file and moves along with
  // its own parent.
  const struct {
    const char* grupo;
    const char* padre;
  } ajustes[] = {{"AJS\\MSUC\\USR", "AJS\\AJSREGS\\ASUCS\\MSUC"},
                 {"AJS\\SOE\\USR", "AJS\\COMS\\PROTOCOL\\SYSLOG\\MSOE"},
                 {"AJS\\FCLT\\USR", "AJS\\COMS\\PROTOCOL\\SYSLOG\\MFCLT"},
                 {"AJS\\SVRT\\USR", "AJS\\COMS\\PROTOCOL\\SYSLOG\\MSVRT"},
                 {"AJS\\USR", "AJS"},
                 {"AJS\\USR\\LIM", "AJS\\USR"}};
  for (const auto& a : ajustes) {
    SCOPED_TRACE(a.grupo);
    GRUPO_AJUSTES* g = GrupoAju(a.grupo);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->grupo_usuario);
    ASSERT_NE(g->p_padre, nullptr);
    EXPECT_STREQ(g->p_padre->acro_agr_ajs, a.padre);
    EXPECT_EQ(g->nivel, g->p_padre->nivel + 1);
    EXPECT_EQ(g->p_padre->hijos[g->p_padre->num_elems_agr_aju - 1].p, g);  // its parent's last child
  }
  EXPECT_FALSE(GrupoAju("AJS\\AJSREGS\\ASUCS\\MSUC")->grupo_usuario);
  // Groups are numbered from 1, so after n children of the root the new one gets n + 1, and a
  // parent that was empty gives 1. Settings count from 0 instead: USR_NOMBRE, with order 2, is a
  // third element.
  EXPECT_EQ(GrupoAju("AJS\\USR")->orden, hijos_ajs + 1);
  EXPECT_EQ(GrupoAju("AJS\\MSUC\\USR")->orden, 1);

  int32_t tipo = -1;
  auto* modo = static_cast<NODO_AJUSTE*>(BuscaElemAgrAju("USR_MODO", ld_->p_grp_ajs, &tipo));
  ASSERT_NE(modo, nullptr);
  EXPECT_EQ(tipo, D_AJUSTE);
  // Levels start at 0 in the root: AJS\USR is at 1, its settings at 2, and USR_LIMITE, one group
  // deeper, at 3. The levels read from the file must be recomputed for the place where the group
  // is hung.
  EXPECT_EQ(modo->nivel, 2);
  EXPECT_EQ(modo->tipo_aj, DDWORDENUM);
  EXPECT_FALSE(modo->tiene_tablas);
  ASSERT_NE(modo->inf_adic.p_adic_dword_enum, nullptr);
  EXPECT_EQ(modo->inf_adic.p_adic_dword_enum->num_ops, 2);
  auto* nombre = static_cast<NODO_AJUSTE*>(BuscaElemAgrAju("USR_NOMBRE", ld_->p_grp_ajs, &tipo));
  ASSERT_NE(nombre, nullptr);
  EXPECT_STREQ(nombre->texto_prf, "Nombre de usuario");
  EXPECT_EQ(nombre->orden, 2);
  EXPECT_EQ(nombre->bits_valor_PC, 0u);
  auto* limite = static_cast<NODO_AJUSTE*>(BuscaElemAgrAju("USR_LIMITE", ld_->p_grp_ajs, &tipo));
  ASSERT_NE(limite, nullptr);
  EXPECT_EQ(limite->nivel, 3);
  EXPECT_STREQ(limite->acro_unids, "A");

  for (const auto& [grupo, padre] : {std::pair{"EST\\MEDS\\USR", "EST\\MEDS"}, {"EST\\UNIDS\\USR", "EST\\UNIDS"}}) {
    GRUPO_ESTADO* g = GrupoEst(grupo);
    ASSERT_NE(g, nullptr) << grupo;
    EXPECT_TRUE(g->grupo_usuario);
    EXPECT_STREQ(g->p_padre->acro_agr_est, padre);
  }
  auto* potencia = static_cast<NODO_ESTADO*>(BuscaElemAgrEst("USR_S", ld_->p_grp_est, &tipo));
  ASSERT_NE(potencia, nullptr);
  EXPECT_EQ(potencia->nivel, 3);
  EXPECT_EQ(potencia->inf_adic.p_adic_EFloat->num_decs, 2);
  EXPECT_EQ(potencia->num_senial_SA, -1);

  GRUPO_ACCIONES* maniobras = GrupoAcc("ACS\\USR1");
  ASSERT_NE(maniobras, nullptr);
  EXPECT_TRUE(maniobras->grupo_usuario);
  EXPECT_EQ(maniobras->p_padre, ld_->p_grp_acs);
  ASSERT_NE(GrupoAcc("ACS\\USR2"), nullptr);
  auto* mando = static_cast<NODO_ACCION*>(BuscaElemAgrAcc("USR_MANDO_89", ld_->p_grp_acs, &tipo, 0));
  ASSERT_NE(mando, nullptr);
  const ADIC_AMANDOLOGICO* m = mando->inf_adic.p_adic_AMandoLogico;
  EXPECT_STREQ(m->texto, "Seccionador");  // the command the same file brings
  EXPECT_EQ(m->valor, 226);               // whatever the suffix of its acronym
  EXPECT_EQ(m->num_mandos, 2);

  // The shipped file is whole: nothing is told.
  EXPECT_EQ(TextosCajas(), std::vector<std::string>());
}

TEST_F(IncorporaCfg, ResourcesFileSetAndTextsJoinTheDevice) {
  ConstruyeDesdePerfil("PUQ50000");
  const int32_t seniales = ld_->n_rec_sens;
  const int32_t magnitudes = ld_->n_rec_mags;
  ASSERT_NE(ld_->p_mag_tipofalta, nullptr);
  IncorporaFicheroCfg(ld_);

  // Three signals of class 'C' appended, the one the profile also numbers
  // 0x0101 among them; the 'E' signal only gave its connection letter.
  ASSERT_EQ(ld_->n_rec_sens, seniales + 3);
  // Taken after the merge, since appending may move the table; the old count is the index of the
  // first new signal.
  const REC_SEN* s = ld_->p_rec_sens + seniales;
  EXPECT_EQ(s[0].num_sen_univ, 0x4001);
  EXPECT_EQ(s[0].num_sen_part, 0x101);
  EXPECT_EQ(s[1].num_sen_part, 0x102);
  EXPECT_EQ(s[2].num_sen_univ, 0x0101);
  EXPECT_EQ(s[2].num_sen_part, 0x103);
  // This signal was in the profile already, so it is changed in place and the count does not grow
  // for it.
  const REC_SEN* e = BuscaSenialPorNumUniv(ld_, 0x0102);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->conect_sen, 'N');
  EXPECT_EQ(e->nivel_pulso, 'N');
  EXPECT_EQ(BuscaSenialPorNumUniv(ld_, 0x0999), nullptr);
  const std::string traza = Traza();
  EXPECT_NE(traza.find("cfp[002] univ=0x0101 / part=0x0003  --> añadido (part=0x0103)"), std::string::npos) << traza;
  EXPECT_NE(traza.find("SobreescribeSenial(), ind_senial_prp=1, num_sen_univ=0x0102"), std::string::npos);
  EXPECT_NE(traza.find("ind_aniadidas=3"), std::string::npos);

  ASSERT_EQ(ld_->n_rec_mags, magnitudes + 2);
  const REC_MAG& estado = ld_->p_rec_mags[magnitudes + 1];
  // The file numbers this magnitude 2, and the merge adds 0x100, as it does for the signals,
  // giving 0x102.
  EXPECT_EQ(estado.num_part, 2 + 0x100);
  ASSERT_EQ(estado.num_ops, 3);
  EXPECT_STREQ(estado.p_ops[2].texto, "Bloqueo");
  // The fault-type magnitude still points into the (moved) table.
  EXPECT_EQ(ld_->p_mag_tipofalta, BuscaMagnitudPorNumUniv(ld_, 100));

  REC_MANDO* mando = DameRecMandoPorAcronimo(ld_, "SECCIONADOR_089");
  ASSERT_NE(mando, nullptr);
  ASSERT_EQ(mando->num_estados, 3);
  EXPECT_STREQ(mando->estados_mando[1].texto, "Cerrado");

  ASSERT_EQ(ld_->n_fileset, 3);
  EXPECT_STREQ(ld_->p_fileset[0].codigo, "F1000");
  EXPECT_STREQ(ld_->p_fileset[2].codigo, "F2002");
  // Goes from a setting's acronym to the code of its entry, here the third one of the table
  // checked above.
  EXPECT_STREQ(BuscaEntradaFileset("USR_MODO", ld_), "F2002");

  ASSERT_NE(ld_->p_traductor, nullptr);
  // 0x802 is the universal offset of the magnitudes, 0x800, plus 2. The text comes from the
  // configuration file, through the translator that the merge made.
  EXPECT_STREQ(TraducePorIndice(0x802, TRD_MAGNITUD, ld_->p_traductor), "Estado de maniobra");

  VuelcaSeniales(ld_);
  // Reads the trace again, because the text kept earlier was a snapshot taken before this dump.
  EXPECT_NE(Traza().find("\tnum_sen_part=0101, num_sen_univ=4001, conect_sen=C, nivel_pulso=N, clase_sen=C"),
            std::string::npos);
}

// A file whose signal the profile lacks: the signal is told and left out,
// the rest joins as from the whole file.
TEST_F(IncorporaCfg, ASignalTheProfileLacksIsToldAndLeftOut) {
  ConstruyeDesdePerfil("PUQ50000");
  const int32_t seniales = ld_->n_rec_sens;
  // Must follow ConstruyeDesdePerfil, which writes the path of the shipped file.
  std::snprintf(ld_->path_cfp_actual, sizeof ld_->path_cfp_actual, "%s",
                Erroneo("CFG_PUQ50000_senial_ajena.cfp").c_str());
  IncorporaFicheroCfg(ld_);
  EXPECT_EQ(ld_->n_rec_sens, seniales + 3);
  EXPECT_EQ(BuscaSenialPorNumUniv(ld_, 0x0999), nullptr);
  EXPECT_NE(GrupoAju("AJS\\USR"), nullptr);
  EXPECT_EQ(TextosCajas(),
            (std::vector<std::string>{"Se descarta señal no usable en este perfil: num_sen_univ=0x0999"}));
}

TEST_F(IncorporaCfg, MissingPathsFallBackForSettingsAndStatesButNotForActions) {
  ConstruyeDesdePerfil("AKVE3000");
  // The shipped file with action groups, which this profile has no root for.
  std::snprintf(ld_->path_cfp_actual, sizeof ld_->path_cfp_actual, "%s",
                Erroneo("CFG_AKVE3000_acciones_sin_raiz.cfp").c_str());
  IncorporaFicheroCfg(ld_);
  for (const char* acro : {"AJS\\MSUC\\USR", "AJS\\USR"}) {
    GRUPO_AJUSTES* g = GrupoAju(acro);
    ASSERT_NE(g, nullptr) << acro;
    // This profile lacks the inner paths, so both groups hang straight from the root, each keeping
    // its full acronym. They can still be found by it.
    EXPECT_EQ(g->p_padre, ld_->p_grp_ajs);
  }
  for (const char* acro : {"EST\\MEDS\\USR", "EST\\UNIDS\\USR"}) {
    GRUPO_ESTADO* g = GrupoEst(acro);
    ASSERT_NE(g, nullptr) << acro;
    EXPECT_EQ(g->p_padre, ld_->p_grp_est);
  }
  // The tables flag as the file gives it: this model's limit has tables.
  int32_t tipo = -1;
  auto* limite = static_cast<NODO_AJUSTE*>(BuscaElemAgrAju("USR_LIMITE", ld_->p_grp_ajs, &tipo));
  ASSERT_NE(limite, nullptr);
  EXPECT_TRUE(limite->tiene_tablas);
  EXPECT_EQ(GrupoAcc("ACS\\USR1"), nullptr);
  EXPECT_EQ(GrupoAcc("ACS\\USR2"), nullptr);
  // Two equal messages, one for each action group. Actions have no root to fall back on, and the
  // groups are left out of the device.
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>(2, "No se encuentra el nodo de acciones de usuario")));
}

TEST_F(IncorporaCfg, WrongParentsAndMissingTreesHangNothing) {
  ld_->n_tablas = 1;
  ld_->p_grp_ajs = prueba::GrupoAju(ld_, nullptr, "RAIZ");
  prueba::AjusteFloat(ld_, ld_->p_grp_ajs, "AJS_HOJA", false);
  IniciaListaAgrAju(ld_->p_grp_ajs);
  ld_->p_grp_acs = prueba::GrupoAcc(ld_, nullptr, "ACS");
  prueba::Accion(ld_, ld_->p_grp_acs, "ACS\\HOJA", A_SINCRONIZA)->inf_adic.p = NuevoRegistro<ADIC_ASINCRONIZA>();
  IniciaListaAgrAcc(ld_->p_grp_acs);
  auto prc = prueba::LeeCabeceraTexto(
      "[{61850]\nP,1\nGRUPOESTADO,E,E,0,1\n  GRUPOESTADO,E1,E1,0,1\n    ESTADO,X,X,,0,52\n"
      "GRUPOAJUSTES,G,G,1\n  GRUPOAJUSTES,G1,G1,1\n    AJUSTE,A,A,,0,0,No,Sí,1\n"
      "GRUPOACCIONES,C,C,0,1\n  ACCION,B,73,ECO,Hora,,0\n" +
      prueba::kColaCabecera);
  ASSERT_TRUE(prc);

  // The root is called RAIZ so that the fallback by name fails as well. The tries that follow name
  // a leaf as the parent, of settings and then of actions, pass a null tree, and pass a null user
  // group.
  InsertaGrupoUsuarioAjustes(ld_->p_grp_ajs, prc->p_raiz_ajustes, "NO_EXISTE");  // no "AJS" to fall back on
  InsertaGrupoUsuarioAjustes(ld_->p_grp_ajs, prc->p_raiz_ajustes, "AJS_HOJA");
  InsertaGrupoUsuarioAcciones(ld_->p_grp_acs, prc->p_raiz_acciones, "ACS\\HOJA");
  InsertaGrupoUsuarioEstado(nullptr, prc->p_raiz_estado, "EST\\MEDS");
  InsertaGrupoUsuarioAjustes(ld_->p_grp_ajs, nullptr, "RAIZ");
  // Five calls but four messages: a null user group is an ordinary absence and passes in silence,
  // while a null tree is reported when this function is called directly.
  EXPECT_EQ(TextosCajas(),
            (std::vector<std::string>{"tkMsgERRUSRSTATNODE_ACROAJS", "El nodo de ajustes de usuario no es un grupo",
                                      "El nodo de acciones de usuario no es un grupo", "tkMsgERRUSRSTATNODE_ACROEST"}));
  // The one child is the leaf put there at the start.
  EXPECT_EQ(ld_->p_grp_ajs->num_elems_agr_aju, 1);
  EXPECT_EQ(ld_->p_grp_acs->num_elems_agr_acs, 1);
}

TEST_F(IncorporaCfg, UnsupportedUserElementsAreLeftOutAfterTheirReport) {
  ld_->n_tablas = 1;
  ld_->p_grp_ajs = prueba::GrupoAju(ld_, nullptr, "AJS");
  IniciaListaAgrAju(ld_->p_grp_ajs);
  ld_->hay_cfp_actual = true;
  std::snprintf(ld_->path_cfp_actual, sizeof ld_->path_cfp_actual, "%s",
                Erroneo("cfg_tipo_ajuste_no_admitido.cfp").c_str());
  IncorporaFicheroCfg(ld_);
  GRUPO_AJUSTES* g = GrupoAju("AJS\\USR");
  ASSERT_NE(g, nullptr);
  // The refused setting leaves neither an empty slot nor a gap in the count, and the merge goes on
  // to the next group, AJS\USR2.
  ASSERT_EQ(g->num_elems_agr_aju, 1);
  auto* hab = static_cast<NODO_AJUSTE*>(g->hijos[0].p);
  EXPECT_STREQ(hab->acro_aju, "USR_HAB");
  EXPECT_EQ(hab->orden, 0);
  int32_t tipo = -1;
  EXPECT_EQ(BuscaElemAgrAju("USR_IP", ld_->p_grp_ajs, &tipo), nullptr);
  EXPECT_NE(GrupoAju("AJS\\USR2"), nullptr);
  EXPECT_EQ(TextosCajas().size(), 1u);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Aserción fallida: FALSE"));

  // An enumerated-text status element is refused the same way; a logic
  // command without its command record shows its acronym.
  host().Clear();
  ld_->p_grp_est = prueba::GrupoEst(ld_, nullptr, "EST");
  ld_->p_grp_acs = prueba::GrupoAcc(ld_, nullptr, "ACS");
  IniciaListaAgrEst(ld_->p_grp_est);
  IniciaListaAgrAcc(ld_->p_grp_acs);
  // The element to be refused, T, comes before the accepted B. Finding B at hijos[0] below shows
  // that the children are packed as they are added, not placed by their position in the file.
  prueba::EscribeFichero(dir() / "usuario.cfp",
                         "[{ESTADO_61850]\nGRUPOESTADO,EST\\U,U,0,2\n  ESTADO,T,T,,0,61,1,0,Cero\n"
                         "  ESTADO,B,B,,0,52\n[}ESTADO_61850]\n"
                         "[{MANIOBRAS_61850]\nGRUPOACCIONES,ACS\\U,U,0,1\n  ACCION,M,80,BOBINA_007,1\n"
                         "    ABRIR,Abrir,1\n[}MANIOBRAS_61850]\n");
  std::snprintf(ld_->path_cfp_actual, sizeof ld_->path_cfp_actual, "%s", (dir() / "usuario.cfp").c_str());
  IncorporaFicheroCfg(ld_);
  GRUPO_ESTADO* u = GrupoEst("EST\\U");
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->num_elems_agr_est, 1);
  EXPECT_STREQ(static_cast<NODO_ESTADO*>(u->hijos[0].p)->acro_est, "B");
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Aserción fallida: tipo_est != EENTERO_ENUM_TEXTO"));
  auto* m = static_cast<NODO_ACCION*>(BuscaElemAgrAcc("M", ld_->p_grp_acs, &tipo, 0));
  ASSERT_NE(m, nullptr);
  // No command record named BOBINA_007 exists in this device, so the acronym itself, between
  // marks, stands in for the text. The action is still added, with the same value as one whose
  // record is found.
  EXPECT_STREQ(m->inf_adic.p_adic_AMandoLogico->texto, "<< BOBINA_007 >>");
  EXPECT_EQ(m->inf_adic.p_adic_AMandoLogico->valor, 226);
}

TEST_F(IncorporaCfg, WithoutAFileTheDeviceIsUnchanged) {
  ConstruyeDesdePerfil("PUQ50000");
  const int32_t seniales = ld_->n_rec_sens;
  const int32_t grupos = ld_->p_grp_ajs->lista.num_elems;
  // The path stays set, so this checks that the flag alone holds the merge back.
  ld_->hay_cfp_actual = false;
  IncorporaFicheroCfg(ld_);
  EXPECT_EQ(ld_->n_rec_sens, seniales);
  EXPECT_EQ(ld_->p_grp_ajs->lista.num_elems, grupos);
  EXPECT_EQ(ld_->p_traductor, nullptr);
  EXPECT_TRUE(TextosCajas().empty());

  ld_->hay_cfp_actual = true;
  // A file without blocks is reported, yet signals and groups stay as they were, so a failed merge
  // can be followed by another on the same device, as below.
  std::snprintf(ld_->path_cfp_actual, sizeof ld_->path_cfp_actual, "%s", Erroneo("cfg_sin_bloques.cfp").c_str());
  IncorporaFicheroCfg(ld_);
  EXPECT_EQ(ld_->n_rec_sens, seniales);
  EXPECT_EQ(ld_->p_grp_ajs->lista.num_elems, grupos);
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"No ha ningun bloque"}));

  // A device without a status tree takes no state groups, and says nothing
  // of them.
  host().Clear();
  LiberaArbolEstado(ld_->p_grp_est);
  // Cleared after the release so that neither the merge nor TearDown touches the freed tree.
  ld_->p_grp_est = nullptr;
  std::snprintf(ld_->path_cfp_actual, sizeof ld_->path_cfp_actual, "%s", Configuracion("PUQ50000").c_str());
  IncorporaFicheroCfg(ld_);
  // Exactly three more than at the start: the two earlier calls added nothing, and the missing
  // status tree does not keep resources or settings from joining.
  EXPECT_EQ(ld_->n_rec_sens, seniales + 3);
  EXPECT_NE(GrupoAju("AJS\\USR"), nullptr);
  EXPECT_TRUE(TextosCajas().empty());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
