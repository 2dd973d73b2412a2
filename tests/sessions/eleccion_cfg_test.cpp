/*
 * Checks how a session's configuration file is identified, judged suitable, listed, sorted and
 * chosen. The fixture's helpers write small .cfp and .cpt files into the current directory;
 * reading one gives a row with identity, models and format, and that row is weighed against the
 * session's kind, its device names and whether a companion configuration is offered. The list, the
 * file dialog and the choice are then tested on top of those two steps. The program's TarsyFendral
 * pointer and the two tables are shared state that the fixture clears after each test, while the
 * sorting tests need no fixture because they build their rows in memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TarsyFendral.h"
#include "core/globales.h"
#include "sessions/eleccion_cfg.h"
#include "tests/profiles/compacto_prueba.h"
#include "tests/sessions/eleccion_prueba.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

ELECCION_CONFIGURACION Eleccion(TIPO_SESION tipo = SES_SIMULACION, bool ofrece = false) {
  return prueba::EleccionPDVF(tipo, ofrece);
}

class EleccionCfg : public prueba::PruebaConEntorno {
 protected:
  // The tests register a TarsyFendral that lives in the test body and is already gone when this
  // runs, so the pointer is reset before the base teardown. The tables are emptied because rows
  // added by one test would otherwise still be listed in the next.
  void TearDown() override {
    FijaTarsyFendralPrograma(nullptr);
    TablaConfiguraciones().Vacia();
    TablaCpts().Vacia();
    PruebaConEntorno::TearDown();
  }
  // The empty CFG_BRIMWELL section is the sole difference between the two kinds: with it the row's
  // format is expected to be 1, without it 0. The commas of the identity come back as underscores,
  // so "CFG_A,1.00,7" is read as "CFG_A_1.00_7".
  static std::string Cfp(const std::string& nombre, bool brimwell, const std::string& identidad = "CFG_A,1.00,7") {
    std::string texto = prueba::Configuracion(identidad);
    if (brimwell) texto += "[{CFG_BRIMWELL]\r\n[}CFG_BRIMWELL]\r\n";
    prueba::EscribeFichero(nombre, texto);
    return (fs::current_path() / nombre).string();
  }
  // The models text goes into the header's nomperfil, which is what the suitability check later
  // compares. The same identifier is put in the header and in the zipped configuration so that the
  // two agree. Type 'Z' is expected to read as format 1 and 'I' as format 0.
  static std::string Cpt(const std::string& nombre, const std::string& modelos, char tipo = 'Z',
                         const std::string& identificador = "CFG_PDVF1000") {
    prueba::Compacto c;
    c.nomperfil = modelos;
    c.tipo_configuracion = tipo;
    c.identificador = identificador;
    c.zip = prueba::Zip("temp_1.dat", prueba::Configuracion(identificador + ",1.05,4660"));
    prueba::EscribeFichero(nombre, c.Bytes());
    return (fs::current_path() / nombre).string();
  }
};

TEST_F(EleccionCfg, RowsAreFilledFromConfigurationsAndCompactFiles) {
  struct Caso {
    std::string path;
    bool leido;
    std::string identificador, modelos;
    uint8_t formato;
  };
  // The files are written while this table is being built, so it must stay ahead of the loop. The
  // "roto.cpt" entry uses the comma operator to write the file first and then yield its name.
  // Upper-case extensions are mixed in to show that the case of the extension does not matter.
  const Caso casos[] = {
      {Cfp("a.cfp", true), true, "CFG_A_1.00_7", "[Todos]", 1},
      {Cfp("b.CFP", false, "CFG_B,2.00,8"), true, "CFG_B_2.00_8", "[Todos]", 0},
      {Cpt("z.cpt", "PDVF1000", 'Z'), true, "CFG_PDVF1000_1.05_4660", "PDVF1000", 1},
      {Cpt("i.CPT", "OTRO", 'I'), true, "CFG_PDVF1000_1.05_4660", "OTRO", 0},
      {(prueba::EscribeFichero("roto.cpt", "no es un cpt"), "roto.cpt"), false, "", "", 0},
      {"no_existe.cpt", false, "", "", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.path);
    FILA_CFP_CPT fila;
    ASSERT_EQ(LeeIdentificacionCfpCpt(c.path, &fila), c.leido);
    if (!c.leido) continue;
    EXPECT_EQ(fila.path, c.path);
    EXPECT_EQ(fila.identificador, c.identificador);
    EXPECT_EQ(fila.modelos, c.modelos);
    EXPECT_EQ(fila.formato, c.formato);
  }
}

TEST_F(EleccionCfg, ConfigurationWithoutIdentificationIsReportedAndNotRead) {
  prueba::EscribeFichero("sin_cabecera.cfp", "[{CFG_TEXTOS]\r\n[}CFG_TEXTOS]\r\n");
  FILA_CFP_CPT fila;
  EXPECT_FALSE(LeeIdentificacionCfpCpt("sin_cabecera.cfp", &fila));
  // The report is recognised by the text of the failed condition, so rewording that condition in
  // the reader breaks this test even if the behaviour stays the same.
  const auto textos = TextosCajas();
  EXPECT_TRUE(std::any_of(textos.begin(), textos.end(),
                          [](const std::string& t) { return t.find("res == true") != std::string::npos; }))
      << testing::PrintToString(textos);
}

TEST_F(EleccionCfg, SuitabilityFollowsModelsFormatKindAndCompanionTool) {
  TarsyFendral fendral;
  // Having a language text is what stands for "started with tool parameters" here; a null text
  // takes them away again, so no row inherits them from the one before.
  const char* const idioma = "0x0C0A";
  struct Caso {
    const char* nombre;
    const char* path;
    std::string modelos;
    uint8_t formato;
    TIPO_SESION tipo;
    bool ofrece;
    bool con_parametros;
    bool vale;
    std::string mensaje;
  };
  // The refusal names the file's models first and then the names the device goes by, separated by
  // a semicolon.
  const std::string no_coincide = "Modelo no coincidente(PDVF2000; IDCAB, PDVF000)";
  const std::string no_soportado = "Formato no soportado por Setara";
  // A .cpt is judged by its models alone: session kind and format change nothing in these rows. A
  // .cfp accepts every model and is judged by format. Format 0 needs a companion configuration on
  // offer and a session that is not live, so it passes when offered and simulated but fails when
  // offered and live. Format 1 passes without tool parameters and is refused in the rows that have
  // them.
  const Caso casos[] = {
      {"cpt by header name", "x.cpt", "pdvf000", 1, SES_PROCOME30, false, false, true, ""},
      {"cpt by name with x", "x.CPT", "PDVFX000", 0, SES_SIMULACION, false, false, true, ""},
      {"cpt by header identifier", "x.cpt", "IDCAB", 1, SES_EMULACION, false, false, true, ""},
      {"cpt by device identifier", "x.cpt", "PDVF1000", 1, SES_SIMULACION, true, true, true, ""},
      {"cpt matching none", "x.cpt", "PDVF2000", 1, SES_SIMULACION, true, false, false, no_coincide},
      {"cpt matching none, live", "x.cpt", "PDVF2000", 1, SES_PROCOME30, false, false, false, no_coincide},
      {"log tool cfp, live", "x.cfp", "[Todos]", 1, SES_PROCOME30, false, false, true, ""},
      {"companion cfp, live", "x.cfp", "[Todos]", 0, SES_PROCOME30, true, false, false, no_soportado},
      {"log tool cfp, live, tool parameters", "x.cfp", "[Todos]", 1, SES_PROCOME30, true, true, false,
       no_soportado},
      {"companion cfp offered, simulated", "x.cfp", "[Todos]", 0, SES_SIMULACION, true, true, true, ""},
      {"companion cfp offered, emulated", "x.cfp", "[Todos]", 0, SES_EMULACION, true, false, true, ""},
      {"companion cfp not offered", "x.cfp", "[Todos]", 0, SES_EMULACION, false, false, false, no_soportado},
      {"log tool cfp, tool parameters", "x.cfp", "[Todos]", 1, SES_SIMULACION, false, true, false, no_soportado},
      {"log tool cfp", "x.cfp", "[Todos]", 1, SES_SIMULACION, false, false, true, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fendral.SetIdiomaTexto(c.con_parametros ? idioma : nullptr);
    FijaTarsyFendralPrograma(&fendral);
    FILA_CFP_CPT fila;
    fila.path = c.path;
    fila.modelos = c.modelos;
    fila.formato = c.formato;
    // Fresh for each row, so an accepted file must also leave the message empty.
    std::string mensaje;
    EXPECT_EQ(CompruebaModeloFicheroCfpCpt(fila, Eleccion(c.tipo, c.ofrece), &mensaje), c.vale);
    EXPECT_EQ(mensaje, c.mensaje);
  }
}

FILA_CFP_CPT Fila(const char* ident, const char* path, const char* modelos) {
  FILA_CFP_CPT f;
  f.identificador = ident;
  f.path = path;
  f.modelos = modelos;
  return f;
}

// The sort returns indices into the rows and leaves the rows where they are; the identities are
// read through those indices.
std::vector<std::string> Identidades(const std::vector<FILA_CFP_CPT>& filas, const ORDEN_CFP_CPT& orden) {
  std::vector<std::string> r;
  for (int i : OrdenaFilasCfpCpt(filas, orden)) r.push_back(filas[i].identificador);
  return r;
}

TEST(OrdenCfpCpt, RowsSortByTheColumnThenTheOtherKeysEachInItsDirection) {
  // Identities chosen so that each order is told apart; "d" and "D" tie on
  // identity and differ on path.
  const std::vector<FILA_CFP_CPT> filas = {
      Fila("b", "/c/2.cpt", "PDVF"), Fila("a", "/c/9.cfp", "[Todos]"), Fila("d", "/c/1.CPT", "AKVE"),
      Fila("D", "/c/0.cfp", "[Todos]"), Fila("c", "/c/3.cfp", "akve")};
  struct Caso {
    int columna;
    bool asc[3];
    std::vector<std::string> esperado;
  };
  const Caso casos[] = {
      {0, {true, true, true}, {"a", "b", "c", "D", "d"}},
      {0, {false, true, true}, {"D", "d", "c", "b", "a"}},
      {0, {true, false, true}, {"a", "b", "c", "d", "D"}},
      // Paths by extension first: the ".cfp" files before the ".cpt" ones.
      {1, {true, true, true}, {"D", "c", "a", "d", "b"}},
      {1, {true, false, true}, {"b", "d", "a", "c", "D"}},
      // "[" sorts before letters, which compare in lower case.
      {2, {true, true, true}, {"D", "a", "c", "d", "b"}},
      {2, {true, true, false}, {"b", "c", "d", "D", "a"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "column " << c.columna << " " << c.asc[0] << c.asc[1] << c.asc[2]);
    ORDEN_CFP_CPT orden;
    orden.columna = c.columna;
    std::copy(std::begin(c.asc), std::end(c.asc), orden.ascendente);
    EXPECT_EQ(Identidades(filas, orden), c.esperado);
  }
}

// The standard sorts have undefined behaviour with a comparison that is not a strict order, so
// every pair and triple of these rows is tried. The rows differ by case alone, by extension, or
// are empty, which is where ties are easiest to get wrong.
TEST(OrdenCfpCpt, ComparisonIsAStrictOrder) {
  std::vector<FILA_CFP_CPT> filas = {Fila("a", "/x/A.cfp", "m"), Fila("A", "/x/a.CFP", "M"),
                                     Fila("a", "/x/a.cpt", "m"), Fila("b", "/x/a.cfp", ""),
                                     Fila("", "", "")};
  for (int columna = 0; columna < 3; ++columna) {
    for (int dirs = 0; dirs < 8; ++dirs) {
      ORDEN_CFP_CPT o;
      o.columna = columna;
      // Each bit of dirs is one column's direction: 5 is binary 101, so columns 0 and 2 ascend and
      // column 1 descends.
      for (int k = 0; k < 3; ++k) o.ascendente[k] = (dirs >> k) & 1;
      for (const auto& a : filas) {
        EXPECT_FALSE(ComparaFilasCfpCpt(a, a, o));
        for (const auto& b : filas) {
          EXPECT_FALSE(ComparaFilasCfpCpt(a, b, o) && ComparaFilasCfpCpt(b, a, o));
          for (const auto& c : filas) {
            if (ComparaFilasCfpCpt(a, b, o) && ComparaFilasCfpCpt(b, c, o)) {
              EXPECT_TRUE(ComparaFilasCfpCpt(a, c, o));
            }
          }
        }
      }
    }
  }
}

// The clicks act on one order object, so each step depends on the ones before. It starts on column
// 0 ascending, which is why the first click already reverses it. Column 3 has no sort key and must
// change nothing.
TEST(OrdenCfpCpt, HeaderClicksToggleSwitchOrLeaveTheOrder) {
  ORDEN_CFP_CPT o;
  PulsaColumnaCfpCpt(o, 0);
  EXPECT_EQ(o.columna, 0);
  EXPECT_FALSE(o.ascendente[0]);
  PulsaColumnaCfpCpt(o, 0);
  EXPECT_TRUE(o.ascendente[0]);
  PulsaColumnaCfpCpt(o, 3);
  EXPECT_EQ(o.columna, 0);
  EXPECT_TRUE(o.ascendente[0] && o.ascendente[1] && o.ascendente[2]);
  PulsaColumnaCfpCpt(o, 2);
  EXPECT_EQ(o.columna, 2);
  EXPECT_TRUE(o.ascendente[2]);  // a new sort column keeps its direction
  PulsaColumnaCfpCpt(o, 2);
  EXPECT_FALSE(o.ascendente[2]);
}

TEST_F(EleccionCfg, ListRowsComeFromBothTablesWithTheirSuitability) {
  // Format 0 with nothing on offer would fail the suitability check, yet the row is expected to be
  // valid because it comes from the table of configurations.
  const std::string cfp = Cfp("companion.cfp", false);
  const std::string bueno = Cpt("bueno.cpt", "PDVF1000");
  const std::string malo = Cpt("malo.cpt", "PDVF2000");
  prueba::EscribeFichero("roto.cpt", "x");
  TablaConfiguraciones().Anade("CFG_A_1.00_7", cfp.c_str(), "CFG_A_1.00_7", 0, 0, 0);
  for (const std::string& p : {bueno, malo, (fs::current_path() / "roto.cpt").string()}) {
    TablaCpts().Anade("CFG_PDVF1000_1.05_4660", p.c_str(), "CFG_PDVF1000_1.05_4660", 0, 0, 0);
  }
  // Configurations come first, then compact files in the order they were added. The unreadable one
  // is still listed, marked not valid, with the identifier its table entry holds.
  const auto filas = CargaConfiguraciones(Eleccion());
  ASSERT_EQ(filas.size(), 4u);
  // A registered configuration is always offered, whichever its format.
  EXPECT_EQ(filas[0].path, cfp);
  EXPECT_EQ(filas[0].modelos, "[Todos]");
  EXPECT_EQ(filas[0].formato, 0);
  EXPECT_EQ(filas[0].valido, 1);
  EXPECT_EQ(filas[1].valido, 1);
  EXPECT_EQ(filas[1].modelos, "PDVF1000");
  EXPECT_EQ(filas[2].valido, 0);
  EXPECT_EQ(filas[3].valido, 0);
  EXPECT_EQ(filas[3].identificador, "CFG_PDVF1000_1.05_4660");
}

TEST_F(EleccionCfg, FileDialogShowsIdentificationOnlyForSuitableReadableFiles) {
  const std::string bueno = Cpt("bueno.cpt", "PDVF1000");
  const std::string malo = Cpt("malo.cpt", "PDVF2000");
  prueba::EscribeFichero("nota.txt", "texto");
  prueba::EscribeFichero("roto.cpt", "x");
  // The extension is a good one, so this path can be turned down just for being a directory.
  fs::create_directory("carpeta.cfp");
  const std::string invalido = "Formato no válido";
  struct Caso {
    std::string path;
    bool aceptable;
    std::vector<std::string> valores;
  };
  // The five values are path, identity, models, format and the reason for refusal. They stay blank
  // when the path is no existing file of a known extension; a file that exists but cannot be read
  // shows its path and the invalid text in the other four.
  const std::vector<std::string> vacios(5);
  const Caso casos[] = {
      {"", false, vacios},
      {"nota.txt", false, vacios},
      {"no_existe.cpt", false, vacios},
      {"carpeta.cfp", false, vacios},
      {"roto.cpt", false, {"roto.cpt", invalido, invalido, invalido, invalido}},
      {malo, false,
       {malo, "CFG_PDVF1000_1.05_4660", "PDVF2000", "Brimwell", "Modelo no coincidente(PDVF2000; IDCAB, PDVF000)"}},
      {bueno, true, {bueno, "CFG_PDVF1000_1.05_4660", "PDVF1000", "Brimwell", ""}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.path);
    const auto r = IdentificaFicheroCfpCpt(c.path, Eleccion());
    EXPECT_EQ(r.aceptable, c.aceptable);
    EXPECT_EQ(std::vector<std::string>(std::begin(r.valores), std::end(r.valores)), c.valores);
  }
}

TEST_F(EleccionCfg, HandedConfigurationAnswersAtOnceWhenOffered) {
  TarsyFendral fendral;
  int dialogos = 0;
  // Counts its calls, so the test can tell an answer from the dialog from one given without
  // opening it.
  const DialogoEleccionCfpCpt dialogo = [&](const ELECCION_CONFIGURACION&, std::string* path) {
    ++dialogos;
    *path = "/elegido.cfp";
    return true;
  };
  std::string path;
  // Nothing handed over: the dialog answers.
  FijaTarsyFendralPrograma(&fendral);
  EXPECT_TRUE(EligeFicheroCfpCpt(Eleccion(SES_SIMULACION, true), &path, dialogo));
  EXPECT_EQ(path, "/elegido.cfp");
  EXPECT_EQ(dialogos, 1);

  // Set after the object was registered: the program holds a pointer to it, so the new path is
  // seen without registering again.
  fendral.SetPathCfg("/fendral/cfg.cfp");
  EXPECT_TRUE(EligeFicheroCfpCpt(Eleccion(SES_SIMULACION, true), &path, dialogo));
  EXPECT_EQ(path, "/fendral/cfg.cfp");
  EXPECT_EQ(dialogos, 1);
  // Not offered: the dialog again.
  EXPECT_TRUE(EligeFicheroCfpCpt(Eleccion(SES_SIMULACION, false), &path, dialogo));
  EXPECT_EQ(path, "/elegido.cfp");
  EXPECT_EQ(dialogos, 2);

  // OK with no path, cancel, and no dialog at all choose nothing.
  const DialogoEleccionCfpCpt vacio = [](const ELECCION_CONFIGURACION&, std::string* p) {
    p->clear();
    return true;
  };
  // The handed path is still set during these last calls, but the default choice offers nothing,
  // so it cannot answer in place of the dialog.
  const DialogoEleccionCfpCpt cancela = [](const ELECCION_CONFIGURACION&, std::string*) { return false; };
  EXPECT_FALSE(EligeFicheroCfpCpt(Eleccion(), &path, vacio));
  EXPECT_FALSE(EligeFicheroCfpCpt(Eleccion(), &path, cancela));
  EXPECT_FALSE(EligeFicheroCfpCpt(Eleccion(), &path, nullptr));
}

TEST_F(EleccionCfg, BrowseFilterOffersCompactFilesAloneToTheCompanionTool) {
  TarsyFendral fendral;
  FijaTarsyFendralPrograma(&fendral);
  // Each entry is a label and a pattern split by a bar, and a double bar ends the list.
  const std::string dos = "(*.cfp)|*.cfp|(*.cpt)|*.cpt||";
  EXPECT_EQ(FiltroExaminarCfpCpt(SES_SIMULACION), dos);
  // With tool parameters present, the simulated and live sessions lose the .cfp entry, while the
  // emulated one keeps both.
  fendral.SetIdiomaTexto("0x0C0A");
  EXPECT_EQ(FiltroExaminarCfpCpt(SES_SIMULACION), "(*.cpt)|*.cpt||");
  EXPECT_EQ(FiltroExaminarCfpCpt(SES_PROCOME30), "(*.cpt)|*.cpt||");
  EXPECT_EQ(FiltroExaminarCfpCpt(SES_EMULACION), dos);
}

}  // namespace
