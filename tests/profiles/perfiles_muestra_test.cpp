/*
 * Runs sample profiles and configuration files from the data directory through the profile readers
 * and checks what comes out. The usual path is to index a file's blocks, read the "61850" block
 * into its trees, flatten those trees into one list of elements, and then count, compare or pack
 * the elements. The samples sit in one table that several tests address by position, so its order
 * is part of the tests. Messages from the readers gather in a shared list, which a test either
 * expects to be empty or clears between inputs that may fail.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "profiles/descriptores_ajuste.h"
#include "profiles/identificacion_perfil.h"
#include "profiles/info_adic_empaquetada.h"
#include "profiles/recursos_perfil.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// One sample: its path below the data directory, and the name and identifier its header must give
// back exactly.
struct Muestra {
  const char* fichero;
  const char* nombre;
  // Written out in full because it cannot be derived from the name: the RQMA4100 sample has an
  // identifier that starts with RQX41000.
  const char* identificador;
};

// The position of each entry matters. Entries 0 to 4 must together hold the types that the
// coverage test looks for, entry 5 is the one converted to UTF-8, entry 6 is measured against the
// request limit, and entries 0 to 5 are cut short. Add new samples at the end, or adjust those
// indices.
const Muestra kMuestras[] = {
    {"programdata/Vantor/Setara-DataBase/PerfilesProcome/PDVF1000.prp", "PDVF1000", "PDVF10000A010203"},  // TIPO_SEF
    {"programdata/Vantor/Setara-DataBase/PerfilesProcome/WUD21000.prp", "WUD21000", "WUD210000B010203"},  // TIPO_HAZ
    {"programdata/Vantor/Setara-DataBase/PerfilesProcome/AKVE3000.prp", "AKVE3000", "AKVE30000C010203"},  // TIPO_KVE
    {"programdata/Vantor/Setara-DataBase/PerfilesProcome/RQMA4000.prp", "RQMA4000", "RQMA40000D010203"},  // TIPO_XUM
    {"programdata/Vantor/Setara-DataBase/PerfilesProcome/PUQ50000.prp", "PUQ50000", "PUQ500000E010203"},  // TIPO_PUQ
    {"programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp", "LPDF7200", "LPDF72000F010203"},  // the full profile
    {"bench/LPDF9900.prp", "LPDF9900", "LPDF99000A0B0C0D"},            // the large profile
    {"programdata/Vantor/Setara-DataBase/PerfilesProcome/MQX81000.prp", "MQX81000", "MQX8100010010203"},  // a QX model
    {"programdata/Vantor/Setara-DataBase/PerfilesProcome/RQMA4100.prp", "RQMA4100", "RQX4100011010203"},  // an XUM QX model
};
// How many entries from the start of the table count as small; raising it also pulls the full
// profile into the coverage test.
constexpr int kPequenios = 5;

std::string Path(const Muestra& m) {
  return prueba::DirDatos() + "/" + m.fichero;
}

// Adds nothing to the common test environment; the separate name only groups these tests.
class PerfilesMuestra : public prueba::PruebaConEntorno {};

TEST_F(PerfilesMuestra, EverySampleHoldsItsBlocksAndLoadsWithoutReports) {
  for (const auto& m : kMuestras) {
    SCOPED_TRACE(m.fichero);
    INDICE_BLOQUES_PERFIL indice;
    // An assertion that stops the test, because the checks below subscript the index's arrays.
    ASSERT_TRUE(IndexaBloquesPerfil(Path(m), indice));
    for (const char* bloque : {"CABECERA", "61850", "CFG_RECURSOS", "PROCOME30", "INFOP30", "INFOESTADOP30"}) {
      EXPECT_GE(BuscaBloqueIndice(indice, bloque), 0) << bloque;
    }
    EXPECT_EQ(indice.numeros[BuscaBloqueIndice(indice, "61850")], 200);  // the program (2.14) opens them
    // The line each block keeps is the line of its header, CR LF or not.
    CFlujoTexto f;
    ASSERT_TRUE(f.Abre(Path(m)));
    for (int32_t b = 0; b < indice.num_bloques; ++b) {
      // Jumping straight to a stored position must also bring the stream's line number along, so
      // that it agrees with the number recorded while indexing.
      ASSERT_TRUE(f.Situa(indice.posiciones[b]));
      EXPECT_EQ(f.LineaActual(), indice.lineas[b]) << indice.nombres.ObtenCadena(b);
    }
    auto cab = prueba::LeeCabeceraFichero(Path(m));
    // The fields below are reached through this holder, which is empty when the block is missing
    // or fails.
    ASSERT_TRUE(cab);
    EXPECT_STREQ(cab->nombre, m.nombre);
    EXPECT_STREQ(cab->identificador, m.identificador);
    ASSERT_NE(cab->p_raiz_estado, nullptr);
    ASSERT_NE(cab->p_raiz_ajustes, nullptr);
    ASSERT_NE(cab->p_raiz_acciones, nullptr);
    // The lines after the trees, to the last of the optional tail.
    EXPECT_EQ(cab->con_sucesos, 1);
    EXPECT_EQ(cab->num_mag_tipofalta, 100);
    EXPECT_EQ(cab->con_configuracion, 1);
    EXPECT_EQ(cab->con_reltransf, 1);
    EXPECT_EQ(cab->envia_oscilos, 1);
    EXPECT_EQ(cab->num_datos_tabulados, 1);
    EXPECT_EQ(cab->HmiCharSupport, 1);
    // The HAZ sample restarts in the default 18 s, the others give 20.
    EXPECT_EQ(cab->ied_reset_wait_ms, std::string(m.nombre) == "WUD21000" ? 18 : 20);
    // The messages are not cleared between samples, so one stray message also fails the samples
    // after it; the first trace reported is the one to look into.
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

// Each sample profile has a configuration file that names itself and whose
// resources and texts read with the profile's readers.
TEST_F(PerfilesMuestra, SampleConfigurationsIdentifyThemselvesAndReadTheirBlocks) {
  const struct {
    const char* modelo;
    const char* version;
    // Version and checksum are compared as text, so "1.10" and "1.1" would count as different.
    const char* checksum;
    int32_t seniales;  // the PUQ50000 one has every block a configuration may have
  } configuraciones[] = {{"PDVF1000", "1.05", "4660", 4},  {"WUD21000", "2.01", "17185", 4},
                         {"AKVE3000", "1.00", "301", 4},   {"RQMA4000", "3.12", "65000", 4},
                         {"PUQ50000", "1.10", "7", 4},     {"LPDF7200", "4.02", "51966", 4},
                         {"RQMA4100", "1.00", "21", 4}};
  for (const auto& c : configuraciones) {
    SCOPED_TRACE(c.modelo);
    const std::string path = prueba::DirDatos() + "/configs/CFG_" + c.modelo + ".cfp";
    std::string ident;
    std::string version;
    std::string checksum;
    ASSERT_TRUE(LeeIdentConfiguracion(path, ident, &version, &checksum));
    EXPECT_EQ(ident, std::string("CFG_") + c.modelo);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(checksum, c.checksum);

    INDICE_BLOQUES_PERFIL indice;
    ASSERT_TRUE(IndexaBloquesPerfil(path, indice));
    // The texts are read first because the resources reader takes the table as an argument.
    // Declared before the resources, the table also outlives them when each pass of the loop ends.
    auto textos = LeeBloqueTextos(path, UbicacionBloque(indice, BuscaBloqueIndice(indice, "CFG_TEXTOS")));
    ASSERT_TRUE(textos);
    BloqueRecursos<CAB_BLOQUE_PRC_RECURSOS> recursos(
        LeeBloqueRecursos(path, UbicacionBloque(indice, BuscaBloqueIndice(indice, "CFG_RECURSOS")), textos.get(), false));
    ASSERT_TRUE(recursos);
    // The exact count is asserted before the first signal is looked at; a configuration with
    // another number of signals needs its row in the table above changed.
    ASSERT_EQ(recursos->n_rec_sens, c.seniales);
    EXPECT_EQ(recursos->p_rec_sens[0].clase_sen, 'C');
    EXPECT_EQ(recursos->p_rec_sens[0].num_sen_univ, 0x4001);
    ASSERT_EQ(recursos->n_rec_mags, 2);
    EXPECT_STREQ(recursos->p_rec_mags[0].texto, "Potencia aparente");
    EXPECT_GE(BuscaBloqueIndice(indice, "ESTADO_61850"), 0);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

// Every element of every sample packs, none empty where its type has fields.
TEST_F(PerfilesMuestra, EveryElementOfTheSamplesPacksWithoutReports) {
  for (const auto& m : kMuestras) {
    SCOPED_TRACE(m.fichero);
    auto cab = prueba::LeeCabeceraFichero(Path(m));
    ASSERT_TRUE(cab);
    // The walk appends to the list without clearing it, so three calls gather settings, states and
    // actions together; the type code then tells which cast is valid. Group elements are in the
    // list too and match none of the branches.
    std::vector<ELEM_AGR> elems;
    prueba::RecorreArbol(cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC, elems);
    prueba::RecorreArbol(cab->p_raiz_estado, D_GRUPO_ESTADO_PRC, elems);
    prueba::RecorreArbol(cab->p_raiz_acciones, D_GRUPO_ACCIONES_PRC, elems);
    std::vector<uint8_t> bloque;
    for (const auto& e : elems) {
      if (e.tipo == D_AJUSTE_PRC) {
        EXPECT_GT(ConvierteInfoAdicAjustePrc(bloque, static_cast<AJUSTE_PRC*>(e.p)), 0);
      } else if (e.tipo == D_ESTADO_PRC) {
        const auto* est = static_cast<ESTADO_PRC*>(e.p);
        const bool vacio = est->tipo_est == EBIT_TEXTO || est->tipo_est == EFECHA_HORA ||
                           est->tipo_est == EFECHA_HORA_MAXIM;
        // Checked in both directions: the three types named above must pack to exactly 0, and any
        // other state must give something different from 0.
        EXPECT_EQ(ConvierteInfoAdicEstadoPrc(bloque, est) == 0, vacio) << est->acro;
      } else if (e.tipo == D_ACCION_PRC) {
        EXPECT_GT(ConvierteInfoAdicAccionPrc(bloque, static_cast<ACCION_PRC*>(e.p)), 0);
      }
    }
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

TEST_F(PerfilesMuestra, SmallSamplesTogetherUseEveryType) {
  // The sets are filled across the small samples, so a type passes as soon as one of them uses it.
  std::set<int32_t> ajustes, estados, acciones;
  for (int i = 0; i < kPequenios; ++i) {
    auto cab = prueba::LeeCabeceraFichero(Path(kMuestras[i]));
    ASSERT_TRUE(cab);
    std::vector<ELEM_AGR> elems;
    prueba::RecorreArbol(cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC, elems);
    prueba::RecorreArbol(cab->p_raiz_estado, D_GRUPO_ESTADO_PRC, elems);
    prueba::RecorreArbol(cab->p_raiz_acciones, D_GRUPO_ACCIONES_PRC, elems);
    for (const auto& e : elems) {
      if (e.tipo == D_AJUSTE_PRC) ajustes.insert(static_cast<AJUSTE_PRC*>(e.p)->tipo_aj);
      if (e.tipo == D_ESTADO_PRC) estados.insert(static_cast<ESTADO_PRC*>(e.p)->tipo_est);
      if (e.tipo == D_ACCION_PRC) acciones.insert(static_cast<ACCION_PRC*>(e.p)->tipo_acc);
    }
  }
  // Tries each code from 0 to 100 and lets the three type predicates pick the real ones. A type
  // added with a code above 100 needs a higher bound to be covered.
  for (int32_t tipo = 0; tipo <= 100; ++tipo) {
    // Output and LED logic alone hang no node in the device tree (an
    // assertion there): no shipped sample holds them.
    if (EsTipoAjustePrc(tipo) && tipo != DSDS && tipo != DLEDS) {
      EXPECT_TRUE(ajustes.count(tipo)) << "ajuste " << tipo;
    }
    if (EsTipoEstado(tipo)) {
      EXPECT_TRUE(estados.count(tipo)) << "estado " << tipo;
    }
    if (EsTipoAccionPrc(tipo)) {
      EXPECT_TRUE(acciones.count(tipo)) << "accion " << tipo;
    }
  }
}

TEST_F(PerfilesMuestra, LargeProfileStaysWithinTheRequestList) {
  auto cab = prueba::LeeCabeceraFichero(Path(kMuestras[6]));
  ASSERT_TRUE(cab);
  std::vector<ELEM_AGR> elems;
  prueba::RecorreArbol(cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC, elems);
  int32_t con_tablas = 0, sin_tablas = 0;
  for (const auto& e : elems) {
    // The conditional yields one of the two counters itself, not a copy, so the += 1 lands on the
    // counter chosen.
    if (e.tipo == D_AJUSTE_PRC) (static_cast<AJUSTE_PRC*>(e.p)->tiene_tablas ? con_tablas : sin_tablas) += 1;
    // The walk also lists the groups, the root first, so the limit on elements is checked for the
    // root as well as for nested groups.
    if (e.tipo == D_GRUPO_AJUSTES_PRC) {
      EXPECT_LE(static_cast<GRUPO_AJUSTES_PRC*>(e.p)->num_elems, kMaxElementosGrupoAjustes);
    }
  }
  // A lower bound on the sample itself: with fewer settings the request limit below would hold
  // without proving much.
  EXPECT_GE(con_tablas + sin_tablas, 5000);
  // Settings with tables count once per table and the rest once. With 6 tables, 5461 such settings
  // make 32766 requests and fit, while 5462 make 32772 and do not.
  EXPECT_LE(cab->n_tablas, 6);
  // A read of every table: one request per setting and table.
  EXPECT_LE(con_tablas * cab->n_tablas + sin_tablas, 32767);
}

// The samples are written in Windows-1252; the same profile in UTF-8 reads the
// same.
TEST_F(PerfilesMuestra, Windows1252AndUtf8ReadTheSame) {
  const std::string bytes = prueba::LeeFichero(Path(kMuestras[5]));
  // Makes sure the sample really has bytes that are not UTF-8. With plain ASCII text the
  // conversion would change nothing and both readings would match trivially.
  ASSERT_FALSE(platform::IsValidUtf8(bytes));
  prueba::EscribeFichero(dir() / "utf8.prp", platform::Cp1252ToUtf8(bytes));
  auto original = prueba::LeeCabeceraFichero(Path(kMuestras[5]));
  auto utf8 = prueba::LeeCabeceraFichero((dir() / "utf8.prp").string());
  ASSERT_TRUE(original);
  ASSERT_TRUE(utf8);
  for (const char* acro : {"GEN_NOMBRE", "Z1_X", "GEN_Z1_ANG"}) {
    const AJUSTE_PRC* a = prueba::BuscaAjustePrc(original.get(), acro);
    const AJUSTE_PRC* b = prueba::BuscaAjustePrc(utf8.get(), acro);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->texto, b->texto);
    // Comparing the packed bytes as well covers the additional data of the setting, which its
    // title alone would not show.
    std::vector<uint8_t> pa, pb;
    ConvierteInfoAdicAjustePrc(pa, a);
    ConvierteInfoAdicAjustePrc(pb, b);
    EXPECT_EQ(pa, pb);
  }
  EXPECT_STREQ(prueba::BuscaAjustePrc(original.get(), "GEN_Z1_ANG")->texto, "Ángulo de la impedancia directa");
  // The text takes 24 bytes, because the accented letter needs two in UTF-8, and 8 blanks fill it
  // up to 32. Padding counted in characters would give 9 blanks.
  const AJUSTE_PRC* nombre = prueba::BuscaAjustePrc(original.get(), "GEN_NOMBRE");
  // 32 bytes of room: the UTF-8 text and blanks after it.
  EXPECT_EQ(std::string(nombre->inf_adic.p_adic_OS8XAscii->val_def), "Línea Aldeavieja 220 kV        ");
}

// Every sample cut short anywhere is refused or read, never overrun.
TEST_F(PerfilesMuestra, TruncatedSamplesNeverCrash) {
  // Stops at the full profile, entry 5; the large one is left out.
  for (int i = 0; i <= 5; ++i) {
    SCOPED_TRACE(kMuestras[i].fichero);
    const std::string bytes = prueba::LeeFichero(Path(kMuestras[i]));
    // Cuts at 0, 97, 194 and so on, a step that lands at varied places within the lines while
    // keeping the number of readings down.
    for (std::size_t corte = 0; corte < bytes.size(); corte += 97) {
      // Only finishing matters here, so the result is not checked. A cut that falls before the
      // "61850" header gives an empty holder, and a later one goes through the reader; whatever
      // was built is released at the end of each pass.
      auto cab = prueba::LeeCabeceraTexto(std::string_view(bytes).substr(0, corte));
      host().Clear();
    }
  }
}

TEST_F(PerfilesMuestra, OversizedInputIsRefusedWithAMessage) {
  // Opens a root group and a nested group that each announce one element, so the line of each case
  // lands where that single setting is expected.
  const std::string inicio = "[{61850]\nP,0\nSINESTADO,\nGRUPOAJUSTES,AJS,Ajustes,1\n  GRUPOAJUSTES,G,G,1\n";
  struct Caso {
    std::string linea;
    const char* aviso;
  };
  // Covers overlong fields, integers and a real above their limits, and a long run of empty lines.
  // The value 99999999999 does not fit in 32 bits and must still be reported as above the limit of
  // 10000, not wrapped into range.
  const Caso casos[] = {
      {"AJUSTE,A," + std::string(100000, 'x') + ",,0,0,No,Sí,0", "Campo de más de"},
      {"AJUSTE,A,A,,0,0,No,Sí," + std::string(5000, '1'), "Campo de más de"},
      {"AJUSTE,A,A,,0,12,0,2147483647", "tkMsgVAL2147483647HIGHERTHANLIMIT500_INT"},
      {"AJUSTE,A,A,,0,30,2,64,64,10000,99999999999", "HIGHERTHANLIMIT10000_INT"},
      {"AJUSTE,A,A,,0,3,1e300,1,1,1", "Mayor que el máximo"},
      {"AJUSTE,A,A,,0,1,100,500\n" + std::string(600, '\n'), "tkMsgLINE"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.aviso);
    // Without this, a message left by the previous case could satisfy the check: the first two
    // cases expect the same text.
    host().Clear();
    // An empty result alone would not tell why the reading stopped, so the message is checked as
    // well.
    EXPECT_FALSE(prueba::LeeCabeceraTexto(inicio + caso.linea + "\nSINACCIONES,\n" + prueba::kColaCabecera));
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), caso.aviso)) << testing::PrintToString(TextosCajas());
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
