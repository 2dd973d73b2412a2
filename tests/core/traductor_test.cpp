/*
 * Checks how the program's texts and numbered names are turned into the user's language, from the
 * index of languages down to single lookups. A test writes an index and language files into the
 * folders of a test configuration, sets the configured language, calls InicTraductor, and then
 * looks at the lookups and at the boxes host() has recorded. The translator is shared by the whole
 * process, so loops that load several files call ReiniciaTraductor before a load, and
 * host().Clear() where they inspect the boxes of one case. Profile tables are separate
 * TablaTraducciones objects that are passed to the lookups and tried before the program's own
 * dictionary. Many expected boxes show raw keys such as tkMsgLINE3FIELD1 because the loaded
 * dictionary has no entry for them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Parser.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/cadenas_programa.h"
#include "core/memoria.h"
#include "core/traductor.h"
#include "platform/ini_file.h"
#include "platform/string_table.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::EscribeWindows;
using prueba::VariableEntorno;

// The program's sample data in the source tree.
fs::path DatosPrograma() {
  return fs::path(SETARA_DIR_DATOS) / "programdata";
}

// After the version and the count, a row holds the language id, a number, the name, the
// environment file and the data file. Tests rely on this order: English is the first language,
// which makes it the fallback, and Spanish has index 1.
const char kIndiceDosIdiomas[] =
    "# índice\n"
    "00.00\n"
    "2\n"
    "9, 0, \"English\", \"entorno_en.txt\", \"datos_en.txt\"\n"
    "10, 0, \"Español\", \"entorno_es.txt\", \"datos_es.txt\"\n";

// The count is 7 and rows 1 to 7 are present, but row 3 stands before row 2, and blank lines and
// comments lie between them, so a plain load already exercises the skipping. Row 5 has an empty
// translation on purpose: it is a found text, not a missing one.
const char kEntornoIngles[] =
    "# fila, fuente, traducción\n"
    "7\n"
    "1, \"Preparado\", \"Ready\"\n"
    "\n"
    "  # comentario entre filas\n"
    "3, \"Disparo fase {}\", \"Phase {} trip\"   # comentario tras la fila\n"
    "2, \"Sin hueco\", \"No gap\"\n"
    "4, \"Valor {} de {}\", \"Value {} of {}\"\n"
    "5, \"Vacío {}\", \"\"\n"
    "6, \"Línea %d@ campo %d\", \"Line %d@ field %d\\nnext\\Tend\"\n"
    "7, \"Porcentaje {}\", \"Percent {}\"\n";

// Four sections in fixed order, each opening with its own count: texts, magnitudes, events, units.
// A numbered row gives the number, a second number and the name. The number may be decimal or
// hexadecimal, as 0x0011 shows, which is later looked up as 0x11.
const char kDatosIngles[] =
    "3\n"
    "1, \"Tensión\", \"Voltage\"\n"
    "2, \"Disparo\", \"Trip\"\n"
    "3, \"Blanco\", \" \"\n"
    "# magnitudes\n"
    "2\n"
    "10, 1, \"Frequency\"\n"
    "12, 2, \"Reactive power\"\n"
    "# sucesos\n"
    "1\n"
    "0x0011, 1, \"Protection trip\"\n"
    "# unidades\n"
    "1\n"
    "4, 0, \"Hz\"\n";

// Fixture that gives each test a fresh configuration whose paths decide where the index and the
// language files are read. The helpers write to the paths the configuration reports, so a test
// follows the program if those paths move.
class Traductor : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // Built only once the base fixture has set up its environment, which is why the member is an
    // optional and not a plain object.
    configuracion_.emplace();
  }
  void TearDown() override {
    // Lifts the memory limit before anything else is torn down, so that a test which ends while
    // one is set does not hand it on to the next. The configuration then goes before the base
    // environment, the reverse of SetUp.
    FijaLimiteMemoria(0);
    configuracion_.reset();
    PruebaConEntorno::TearDown();
  }

  TarsyCfg& cfg() { return configuracion_->cfg(); }
  fs::path Indice() const { return configuracion_->cfg().GetPathIdiomas(); }
  fs::path Idiomas() const { return configuracion_->cfg().GetPathIdm(); }

  void EscribeIndice(const std::string& texto) { EscribeWindows(Indice(), texto); }
  void EscribeIdioma(const std::string& nombre, const std::string& texto) { EscribeWindows(Idiomas() / nombre, texto); }
  // English and Spanish, English with the files above; Spanish translates
  // nothing.
  void EscribeDosIdiomas() {
    EscribeIndice(kIndiceDosIdiomas);
    EscribeIdioma("entorno_en.txt", kEntornoIngles);
    EscribeIdioma("datos_en.txt", kDatosIngles);
    EscribeIdioma("entorno_es.txt", "0\n");
    // Four zeros, one for each section: a data file with a section missing is refused, so an empty
    // language still has to count to zero four times.
    EscribeIdioma("datos_es.txt", "0\n0\n0\n0\n");
  }
  // Loads English with its data file.
  void CargaIngles() {
    EscribeDosIdiomas();
    // The language must be configured before InicTraductor runs, because that call chooses the
    // language from the configuration.
    cfg().SetIdioma(9);
    ASSERT_TRUE(InicTraductor(Indice().c_str(), true));
    ASSERT_EQ(IdiomaActual(), 9);
    // The streamed text is evaluated only when the assertion fails, and then there is at least one
    // box, so reading element 0 is within bounds.
    ASSERT_TRUE(host().boxes().empty()) << host().boxes()[0].text;
  }
  std::string Traza() const { return prueba::LeeFichero(dir() / "traza.txt"); }

 private:
  std::optional<prueba::ConfiguracionPrueba> configuracion_;
};

TEST_F(Traductor, ShippedLanguageFilesReachTheirFoldersOnFirstRunAndLoad) {
  struct Caso {
    const char* lang;
    int idioma;
    const char* preparado;
    const char* tension;
    const char* magnitud_10;
    const char* suceso_0x11;
    const char* unidad_4;
  };
  const Caso casos[] = {
      {"en_GB.UTF-8", 9, "Ready", "Voltage", "Frequency", "Protection trip", "Hz"},
      {"es_ES.UTF-8", 10, "Preparado", "Tensión", "Frecuencia", "Disparo de protección", "Hz"},
  };
  // The shipped files are installed from the source tree and the folders prepared before the first
  // load, since the translator reads from the configured folders and not from the source tree.
  ASSERT_GT(cfg().InstalaDatosPrograma(DatosPrograma().c_str()), 0);
  ASSERT_TRUE(cfg().PreparaDirectorios());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.lang);
    VariableEntorno lang("LANG", c.lang);
    ReiniciaTraductor();
    cfg().SetIdioma(12);  // not in the index: the system's language is taken
    // With false only the environment texts are loaded, and the data file is read by the separate
    // call that follows. Other tests pass true to have both in one step.
    ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), false));
    ASSERT_TRUE(CargaFicheroDatosIdioma());
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{});
    EXPECT_EQ(IdiomaActual(), c.idioma);
    ASSERT_EQ(NumIdiomas(), 2);
    EXPECT_STREQ(NombreIdioma(1), "Español");
    EXPECT_STREQ(Traduce("Preparado"), c.preparado);
    EXPECT_STREQ(TraduceDato("Tensión"), c.tension);
    EXPECT_STREQ(TraducePorIndice(10, TRD_MAGNITUD, nullptr), c.magnitud_10);
    EXPECT_STREQ(TraducePorIndice(0x11, TRD_SUCESO, nullptr), c.suceso_0x11);
    EXPECT_STREQ(TraducePorIndice(4, TRD_UNIDAD, nullptr), c.unidad_4);
    // The check speaks through boxes, so they are looked at again after it, although they were
    // already found empty before the lookups.
    ObtenTraductor().CompruebaCuentas();
    EXPECT_TRUE(host().boxes().empty());
  }
}

TEST_F(Traductor, ShippedEnglishMessageFormatsAreTakenAsFormats) {
  VariableEntorno lang("LANG", "en_US.UTF-8");
  ASSERT_GT(cfg().InstalaDatosPrograma(DatosPrograma().c_str()), 0);
  ASSERT_TRUE(cfg().PreparaDirectorios());
  ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), true));
  ASSERT_EQ(IdiomaActual(), 9);
  // The program's strings are registered before the loop, which asks for them by id and stops at
  // the first one that is not found.
  RegistraCadenasPrograma();
  // A translation whose conversions differ from its key would silently fall
  // back to Spanish.
  for (int id : {401, 402, 403, 404, 405, 409, 410, 411, 412, 446, 447, 448, 449, 450}) {
    const char* espanol = platform::FindStringResource(id);
    ASSERT_NE(espanol, nullptr) << id;
    EXPECT_NE(CargaFormato(id), espanol) << id;
  }
  for (const char* formato :
       {"Campo de más de %d caracteres", "Error en línea %d", "tkMsgVAL%dLOWERTHANLIMIT%d_INT",
        "tkMsgVAL%dHIGHERTHANLIMIT%d_INT", "tkMsgMIN%fMAX%fINC%f", "tkMsgCLOSEST_LOVAL%fHIVAL%f",
        "No es un valor válido: %s.\n", "No es un decimal válido: %s.\n", "Fuera de rango: %s.\n",
        "%d no es compatible con Max=%d, min=%d, inc=%d", "Cadena demasiado larga(máximo=%d)",
        "Valor %x repetido para magnitudes", "Valor %x repetido para sucesos", "Valor %x repetido para unidades",
        "Dirección no válida: lp=%p nBytes=%d\nfile=%s line=%d"}) {
    // Compares characters, not pointers: TraduceFormato gives back the Spanish format when the
    // translation is missing or has other conversions, and both cases would fail here.
    EXPECT_STRNE(TraduceFormato(formato), formato) << formato;
  }
  EXPECT_EQ(CargaFormato(IDS_LINEA_CAMPO), "Line %d, field %d");
  EXPECT_STREQ(Traduce("No es un valor válido: %s.\n"), "Not a valid value: %s.\n");
}

TEST_F(Traductor, IndexIsReadFromTheWorkFolderAndLanguageFilesFromTheDatabase) {
  EXPECT_EQ(Indice(), fs::path(cfg().GetPathTmp()).parent_path().parent_path() / "idm/idiomas.txt");
  EXPECT_EQ(Idiomas().parent_path().parent_path().filename(), "Setara-DataBase");
  CargaIngles();
  EXPECT_STREQ(Traduce("Preparado"), "Ready");

  // The same files anywhere else are not looked at.
  ReiniciaTraductor();
  // Only the folder of language files is moved away, and the index stays where it was. Loading
  // therefore still returns true, but no language becomes current and texts come back in Spanish.
  fs::rename(Idiomas(), Idiomas().parent_path().parent_path() / "otros");
  EXPECT_TRUE(InicTraductor(Indice().c_str(), true));
  EXPECT_EQ(IdiomaActual(), -1);
  EXPECT_STREQ(Traduce("Preparado"), "Preparado");
}

TEST_F(Traductor, WrongIndexIsRefusedWithItsCode) {
  struct Caso {
    const char* indice;
    const char* caja;  // after the path, for 402
  };
  const std::string path = Indice().string();
  const Caso casos[] = {
      {"00.01\n0\n", "tkMsgLINE1FIELD1\nNo hay versión o es incorrecta:"},
      {"# versión\n0.00\n0\n", "tkMsgLINE2FIELD1\nNo hay versión o es incorrecta:"},
      {"\"00.00x\"\n0\n", "tkMsgLINE1FIELD1\nNo hay versión o es incorrecta:"},
      {"# sin nada\n", "tkMsgLINE2FIELD1\nNo hay versión o es incorrecta:"},
      {"00.00\n11\n", "tkMsgLINE2FIELD1\ntkMsgWRONG_NUMIDM"},
      {"00.00\n-1\n", "tkMsgLINE2FIELD1\ntkMsgWRONG_NUMIDM"},
      {"00.00\ndos\n", "tkMsgLINE2FIELD1\ntkMsgWRONG_NUMIDM"},
      {"00.00\n1\n20001, 0, a, b, c\n", "tkMsgLINE3FIELD1\ntkMsgWRONG_NUMIDM"},
      {"00.00\n1\n9, -3, a, b, c\n", "tkMsgLINE3FIELD2\ntkMsgWRONG_NUMIDM"},
      {"00.00\n2\n9, 0, a, b, c\n", "tkMsgLINE4FIELD1"},
      {"00.00\n1\n9, 0, a, b\n", "tkMsgLINE3FIELD5"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.indice);
    host().Clear();
    ReiniciaTraductor();
    EscribeIndice(c.indice);
    EXPECT_FALSE(InicTraductor(path.c_str(), true));
    ASSERT_FALSE(host().boxes().empty());
    std::string esperado = c.caja;
    // The version message ends with the path of the index, known only at run time, so the table
    // leaves it out and it is added to the expected text here.
    if (esperado.find("versión") != std::string::npos) esperado += path;
    EXPECT_EQ(host().boxes().back().text, esperado);
    // A refused index leaves nothing behind: neither a current language nor the rows read before
    // the fault.
    EXPECT_EQ(IdiomaActual(), -1);
    EXPECT_EQ(NumIdiomas(), 0);
  }
}

TEST_F(Traductor, MissingIndexIsReported) {
  EXPECT_FALSE(InicTraductor(Indice().c_str(), false));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Falta fichero de traducciones"});
}

TEST_F(Traductor, IndexWithoutLanguagesLeavesTheProgramInSpanish) {
  EscribeIndice("00.00\n0\n");
  EXPECT_TRUE(InicTraductor(Indice().c_str(), true));
  EXPECT_EQ(IdiomaActual(), -1);
  EXPECT_EQ(NumIdiomas(), 0);
  EXPECT_FALSE(HayIdiomas());
  EXPECT_TRUE(host().boxes().empty());
}

// Language 12 is not in the index, so the system's language decides, and that choice is written
// back: es_ES stores 10. French is not in the index either, so the first language, 9, is used, but
// the configuration keeps 12. A fallback to the first language is therefore not remembered as the
// user's choice.
TEST_F(Traductor, LanguageIsTheConfiguredOneElseTheSystemsElseTheFirst) {
  struct Caso {
    int configurado;
    const char* lang;
    int elegido;
    const char* idioma_ini;
  };
  const Caso casos[] = {
      {10, "en_US.UTF-8", 10, "10"},
      {12, "es_ES.UTF-8", 10, "10"},  // the system's language is stored
      {12, "fr_FR.UTF-8", 9, "12"},
      {12, "C", 9, "9"},  // "C" reads as English
  };
  EscribeDosIdiomas();
  // The folder of the ini file has to exist before the loop, since the chosen language is read
  // back from that file on disk in each pass.
  ASSERT_EQ(TarsyCfg::CreaDirectorios(cfg().GetPathFicheroIni()), 0);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.lang);
    VariableEntorno lang("LANG", c.lang);
    ReiniciaTraductor();
    cfg().SetIdioma(c.configurado);
    ASSERT_TRUE(InicTraductor(Indice().c_str(), false));
    EXPECT_EQ(IdiomaActual(), c.elegido);
    EXPECT_EQ(cfg().GetIdioma(), std::stoi(c.idioma_ini));
    // A new IniFile is loaded in each pass, so the check sees what reached the disk and not only
    // the value GetIdioma holds in memory.
    platform::IniFile ini;
    ASSERT_TRUE(ini.Load(cfg().GetPathFicheroIni()));
    EXPECT_EQ(ini.Get("GENERAL", "idioma"), c.idioma_ini);
  }
}

// A bad environment file does not fail InicTraductor, because the index itself was good: the call
// returns true and the language still counts, but none is current. A missing file raises no box,
// while bad contents name their line and field. Row numbers run from 1 to the count and not past
// 20000, even when the count is 30000. A last row without its line end is refused like one with no
// translation, so a cut file cannot pass for a whole one.
TEST_F(Traductor, LanguageFileThatFailsLeavesTheProgramInSpanish) {
  struct Caso {
    const char* nombre;
    const char* entorno;  // null: no file
    const char* caja;     // last box, or null for none
  };
  const Caso casos[] = {
      {"missing", nullptr, nullptr},
      {"count", "muchos\n", "tkMsgLINE1FIELD1\nNumero de textos mal."},
      {"row 0", "1\n0, a, b\n", "tkMsgLINE2FIELD1\nTamaño de texto no válido"},
      {"row past the count", "2\n1, a, b\n3, c, d\n", "tkMsgLINE3FIELD1\nTamaño de texto no válido"},
      {"row past 20000", "30000\n20001, a, b\n", "tkMsgLINE2FIELD1\nTamaño de texto no válido"},
      {"rows missing", "3\n1, a, b\n", "tkMsgLINE3FIELD1"},
      {"translation missing", "1\n1, a\n", "tkMsgLINE2FIELD3"},
      {"no line end", "1\n1, a, b", "tkMsgLINE2FIELD3"},
  };
  EscribeIndice("00.00\n1\n9, 0, English, entorno_en.txt, datos_en.txt\n");
  EscribeIdioma("datos_en.txt", "0\n0\n0\n0\n");
  cfg().SetIdioma(9);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    ReiniciaTraductor();
    // Removes what the previous case wrote. Without this a case with no file would read the
    // earlier one.
    fs::remove(Idiomas() / "entorno_en.txt");
    if (c.entorno != nullptr) EscribeIdioma("entorno_en.txt", c.entorno);
    EXPECT_TRUE(InicTraductor(Indice().c_str(), true));
    EXPECT_EQ(IdiomaActual(), -1);
    EXPECT_EQ(NumIdiomas(), 1);
    EXPECT_STREQ(Traduce("a"), "a");
    if (c.caja == nullptr) {
      EXPECT_TRUE(host().boxes().empty());
    } else {
      ASSERT_FALSE(host().boxes().empty());
      EXPECT_EQ(host().boxes().back().text, c.caja);
    }
  }
}

TEST_F(Traductor, LanguageFileNamesCannotLeadOutOfTheLanguageFolder) {
  // The file outside the language folder is well formed and has one good row, so its contents
  // cannot be the reason why no language becomes current.
  EscribeWindows(Idiomas().parent_path().parent_path() / "fuera.txt", "1\n1, Preparado, Ready\n");
  EscribeIndice("00.00\n1\n9, 0, English, ../fuera.txt, datos.txt\n");
  cfg().SetIdioma(9);
  EXPECT_TRUE(InicTraductor(Indice().c_str(), false));
  EXPECT_EQ(IdiomaActual(), -1);
  EXPECT_STREQ(Traduce("Preparado"), "Preparado");
}

TEST_F(Traductor, EnvironmentRowsAreCleanedAndTheFirstRowWins) {
  EscribeDosIdiomas();
  // The number in a row is its place in the table, and the search goes by place, not by order in
  // the file. Row 2 is found before row 3, although it is written after it. Row 4 given twice
  // keeps the later text. The count of 4 is the number of rows read, so place 1 may stay empty.
  // The unquoted source in row 2 loses the blank at its end.
  EscribeIdioma("entorno_en.txt",
                "4\n"
                "3, \"Repetido\", \"third\"\n"
                "2, Repetido , \"second\"\n"
                "4, \"Otro\", \"x\"\n"
                "4, \"Otro\", \"y\"\n");
  cfg().SetIdioma(9);
  ASSERT_TRUE(InicTraductor(Indice().c_str(), false));
  EXPECT_STREQ(Traduce("Repetido"), "second");  // row 2 comes before row 3
  EXPECT_STREQ(Traduce("Otro"), "y");           // the later row 4 replaces the earlier

  ReiniciaTraductor();
  EscribeIdioma("entorno_en.txt", kEntornoIngles);
  ASSERT_TRUE(InicTraductor(Indice().c_str(), false));
  // The file holds "Línea %d@ campo %d". The @ is read as a comma, in source and translation
  // alike, and the written \n and \T become a line feed and a tab, so the lookup uses the cleaned
  // text.
  EXPECT_STREQ(Traduce("Línea %d, campo %d"), "Line %d, field %d\nnext\tend");
  EXPECT_STREQ(Traduce("Preparado"), "Ready");
  EXPECT_STREQ(Traduce("preparado"), "preparado");  // exact comparison
  EXPECT_STREQ(Traduce("Vacío {}"), "");            // a blank translation is given as it is
  EXPECT_STREQ(Traduce("   "), "   ");
}

// Two limits apply. A text longer than 511 characters is cut: 600 letters m are found under a key
// of 511, and 700 letters T come back as 511. A field longer than 1023 characters, here 1100, is
// refused together with its file. The cut counts characters, not UTF-8 bytes, which is why the key
// starting with ñ, 512 bytes long, is still found whole.
TEST_F(Traductor, LongTextsAreCutToTheirFieldAndOversizedFieldsRefused) {
  EscribeDosIdiomas();
  cfg().SetIdioma(9);
  const std::string largo(511, 'n');
  const std::string enie = "ñ" + std::string(510, 'x');  // 511 characters, 512 bytes
  EscribeIdioma("entorno_en.txt", "3\n"
                                  "1,   \"" + largo + "\"  , \"corto\"\n"
                                  "2, \"" + enie + "\", \"ok\"\n"
                                  "3, \"" + std::string(600, 'm') + "\", \"" + std::string(700, 'T') + "\"\n");
  ASSERT_TRUE(InicTraductor(Indice().c_str(), false));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{});
  EXPECT_STREQ(Traduce(largo.c_str()), "corto");
  EXPECT_STREQ(Traduce(enie.c_str()), "ok");
  EXPECT_EQ(Traduce(std::string(511, 'm').c_str()), std::string(511, 'T'));

  ReiniciaTraductor();
  EscribeIdioma("entorno_en.txt", "1\n1, \"" + std::string(1100, 'n') + "\", \"corto\"\n");
  ASSERT_TRUE(InicTraductor(Indice().c_str(), false));
  EXPECT_EQ(IdiomaActual(), -1);
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_EQ(cajas[0].substr(cajas[0].find('\n') + 1), "Campo de más de 1023 caracteres");
  EXPECT_EQ(cajas[1], "tkMsgLINE2FIELD2");
}

// A key is a text followed by arguments, parted by bars. For "Valor {} de {}|5|9|11|13" the text
// is translated first, 5 and 9 fill the two places, and 11 and 13 follow with a blank before each.
// With too few arguments the remaining {} stays. Leading and doubled bars count for nothing. An
// empty translation gives way to the source when there are arguments, while without them Traduce
// returns it empty.
TEST_F(Traductor, KeyArgumentsFillPlaceholdersAndTheRestIsAppended) {
  CargaIngles();
  struct Caso {
    const char* clave;
    const char* esperado;
  };
  const Caso casos[] = {
      {"Disparo fase {}|7", "Phase 7 trip"},
      {"Sin hueco|7", "No gap 7"},
      {"Valor {} de {}|5", "Value 5 of {}"},
      {"Valor {} de {}|5|9|11|13", "Value 5 of 9 11 13"},
      {"Texto ausente {} y {}|1|2|3", "Texto ausente 1 y 2 3"},
      {"Vacío {}|3", "Vacío 3"},  // a blank translation gives way to the source
      {"Porcentaje {}|50%", "Percent 50%"},
      {"||Disparo fase {}||A||", "Phase A trip"},
      {"Sin hueco", "No gap"},
      {"", ""},
  };
  for (const Caso& c : casos) {
    EXPECT_STREQ(TraduceCadena(c.clave, TRD_ENTORNO, nullptr), c.esperado) << c.clave;
    EXPECT_STREQ(Traduce(c.clave), c.esperado) << c.clave;
  }
  EXPECT_TRUE(host().boxes().empty());

  // At most 31 parts: the text and 30 arguments.
  std::string clave = "x";
  std::string esperado = "x";
  // Forty arguments are given, but only the first 30 are expected in the result, and the rest are
  // dropped without a box.
  for (int i = 1; i <= 40; ++i) {
    clave.append("|").append(std::to_string(i));
    if (i <= 30) esperado.append(" ").append(std::to_string(i));
  }
  EXPECT_EQ(Traduce(clave.c_str()), esperado);

  // The key is cut to 1,023 characters, and so is the result.
  ReiniciaTraductor();
  EscribeIdioma("entorno_en.txt", "1\n1, \"L {}\", \"" + std::string(500, 'T') + "{}\"\n");
  ASSERT_TRUE(InicTraductor(Indice().c_str(), false));
  // The text and its bar take 5 characters, so the cut key keeps 1018 letters A. Filled into the
  // translation they would make 500 + 1018 = 1518 characters, and the result is cut to 1023, which
  // leaves 523 of them.
  const std::string larga = "L {}|" + std::string(2000, 'A');
  EXPECT_EQ(Traduce(larga.c_str()), std::string(500, 'T') + std::string(523, 'A'));
}

// Each call still returns a usable text and raises one box. A key made only of bars and a null key
// both give an empty text, and an unknown kind gives the text back untranslated. Environment texts
// do not belong to a profile, so passing one is reported, yet the program's dictionary still
// answers.
TEST_F(Traductor, MalformedKeysAndKindsAreReported) {
  CargaIngles();
  EXPECT_STREQ(TraduceCadena("|||", TRD_ENTORNO, nullptr), "");
  EXPECT_STREQ(TraduceCadena(nullptr, TRD_ENTORNO, nullptr), "");
  EXPECT_STREQ(TraduceCadena("Preparado", 7, nullptr), "Preparado");
  TablaTraducciones perfil(true);
  EXPECT_STREQ(TraduceCadena("Preparado", TRD_ENTORNO, &perfil), "Ready");
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 4u);
  EXPECT_NE(cajas[0].find("Aserción fallida: num_tokens > 0"), std::string::npos);
  EXPECT_NE(cajas[1].find("Aserción fallida: p_cadena != NULL"), std::string::npos);
  EXPECT_NE(cajas[2].find("Aserción fallida: FALSE"), std::string::npos);
  EXPECT_NE(cajas[3].find("Aserción fallida: p_trd == NULL"), std::string::npos);
}

// The translated format is later filled with the arguments meant for the Spanish one. A %s in
// place of %d, or one more conversion, would make the formatting read an argument of the wrong
// type or one never passed, so such a translation is dropped and the source is used.
TEST_F(Traductor, TranslatedFormatIsUsedOnlyWithTheSameConversions) {
  EscribeDosIdiomas();
  EscribeIdioma("entorno_en.txt",
                "3\n"
                "1, \"Error en línea %d\", \"Error in line %d\"\n"
                "2, \"Campo de más de %d caracteres\", \"Field %s too long\"\n"
                "3, \"tkMsgLINE%dFIELD%d\", \"Line %d field %d %s\"\n");
  cfg().SetIdioma(9);
  ASSERT_TRUE(InicTraductor(Indice().c_str(), false));
  EXPECT_STREQ(TraduceFormato("Error en línea %d"), "Error in line %d");
  EXPECT_STREQ(TraduceFormato("Campo de más de %d caracteres"), "Campo de más de %d caracteres");
  // A file that asks for an argument the program does not give is not obeyed.
  MensajeLineaCampo(3, 4, "x");
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"tkMsgLINE3FIELD4\nx"});
}

// A number that is not in its table gives a marker text and no box. The letters tell the kind: SA
// for magnitudes, SU for events, SD for units. The number is in hexadecimal with at least six
// digits, so 99999 reads 01869f and 0x7FFFFFFF takes its full eight. Numbers past 65535, which a
// data file cannot hold, are answered in the same way.
TEST_F(Traductor, DataFileSectionsAndNumberLookups) {
  CargaIngles();
  EXPECT_STREQ(TraduceDato("Tensión"), "Voltage");
  EXPECT_STREQ(TraduceDato("Disparo"), "Trip");
  EXPECT_STREQ(Traduce("Tensión"), "Tensión");  // the environment dictionary is apart
  EXPECT_STREQ(TraduceDato("Preparado"), "Preparado");

  struct Caso {
    int32_t numero;
    int tipo;
    const char* esperado;
  };
  const Caso casos[] = {
      {10, TRD_MAGNITUD, "Frequency"},
      {12, TRD_MAGNITUD, "Reactive power"},
      {11, TRD_MAGNITUD, "<<<<(ausente)SA=0X00000b>>>>"},
      {99999, TRD_MAGNITUD, "<<<<(ausente)SA=0X01869f>>>>"},
      {100000, TRD_MAGNITUD, "<<<<(ausente)SA=0X0186a0>>>>"},
      {0x11, TRD_SUCESO, "Protection trip"},
      {0x1234, TRD_SUCESO, "<<<<(ausente)SU=0X001234 >>>>"},
      {4, TRD_UNIDAD, "Hz"},
      {5, TRD_UNIDAD, "<<<<(ausente)SD=0X000005 >>>>"},
      {0x7FFFFFFF, TRD_UNIDAD, "<<<<(ausente)SD=0X7fffffff >>>>"},
  };
  for (const Caso& c : casos) {
    EXPECT_STREQ(TraducePorIndice(c.numero, c.tipo, nullptr), c.esperado) << c.numero;
  }
  EXPECT_TRUE(host().boxes().empty());
  EXPECT_EQ(ObtenTraductor().NumCadsMagnitudes(), 2);
  EXPECT_EQ(ObtenTraductor().NumCadsSucesos(), 1);
  EXPECT_EQ(ObtenTraductor().NumCadsUnidades(), 1);

  // Unlike an absent number, an unknown kind and a negative number are errors of the caller. The
  // kind raises two boxes and the number one, which gives the three in the order checked below.
  EXPECT_STREQ(TraducePorIndice(5, 9, nullptr), "<<<< 000005 >>>>");
  EXPECT_STREQ(TraducePorIndice(-1, TRD_MAGNITUD, nullptr), "<<<<(ausente)SA=0Xffffffff>>>>");
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 3u);
  EXPECT_NE(cajas[0].find("switch-case fallido"), std::string::npos);
  EXPECT_NE(cajas[1].find("Aserción fallida: FALSE"), std::string::npos);
  EXPECT_NE(cajas[2].find("Aserción fallida: indice >= 0"), std::string::npos);
}

// A device text saved in one language names the same as the device's text
// shown in the other when both come from one Spanish source; a text of
// another source never does, in either language.
TEST_F(Traductor, ADeviceTextIsTheSameInEitherLanguage) {
  CargaIngles();
  const struct {
    int idioma;
    const char* guardado;
    const char* actual;
    bool mismo;
  } casos[] = {
      {9, "Voltage", "Voltage", true},   {9, "Tensión", "Voltage", true},  {9, "Disparo", "Voltage", false},
      {9, "Trip", "Voltage", false},     {9, "Propio", "Propio", true},     {10, "Voltage", "Tensión", true},
      {10, "Tensión", "Tensión", true},  {10, "Trip", "Tensión", false},    {10, "Voltaje", "Tensión", false},
  };
  // The rows are grouped by language, so the reload inside happens once, at the first row with 10.
  // From there "Voltage" can match "Tensión" only through the English data texts, since the
  // Spanish data file is empty. "Propio" is in no dictionary and matches because the two texts are
  // equal, while "Voltaje" matches nothing.
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.guardado) + " / " + c.actual);
    if (IdiomaActual() != c.idioma) {
      cfg().SetIdioma(c.idioma);
      ASSERT_TRUE(InicTraductor(Indice().c_str(), true));
      ASSERT_EQ(IdiomaActual(), c.idioma);
    }
    EXPECT_EQ(MismoDatoEnAlgunIdioma(c.guardado, c.actual), c.mismo);
  }
  EXPECT_TRUE(host().boxes().empty());
}

// With no language loaded the marker says so, in place of the one for an absent number. Texts come
// back as they were given.
TEST_F(Traductor, NumberLookupsWithoutALanguage) {
  EXPECT_STREQ(TraducePorIndice(5, TRD_MAGNITUD, nullptr), "<<<< Sin idioma:000005 >>>>");
  EXPECT_STREQ(Traduce("Preparado"), "Preparado");
  EXPECT_STREQ(TraduceDato("Tensión"), "Tensión");
}

// Numbers are compared by value, not by spelling: 0x1f and 31 are the same event. The message
// shows the value in hexadecimal, so 12 appears as c and 65535 as ffff.
TEST_F(Traductor, NumberGivenTwiceRefusesTheDataFile) {
  struct Caso {
    const char* datos;
    const char* caja;
  };
  const Caso casos[] = {
      {"0\n2\n12, 1, a\n12, 2, b\n0\n0\n", "Valor c repetido para magnitudes"},
      {"0\n0\n2\n0x1f, 1, a\n31, 2, b\n0\n", "Valor 1f repetido para sucesos"},
      {"0\n0\n0\n2\n65535, 0, a\n65535, 9, b\n", "Valor ffff repetido para unidades"},
  };
  EscribeDosIdiomas();
  cfg().SetIdioma(9);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caja);
    host().Clear();
    ReiniciaTraductor();
    ASSERT_TRUE(InicTraductor(Indice().c_str(), false));
    // The good data file is replaced only after the environment texts are loaded, so that a
    // refusal of the data can be told apart from them.
    EscribeIdioma("datos_en.txt", c.datos);
    EXPECT_FALSE(CargaFicheroDatosIdioma());
    const auto cajas = TextosCajas();
    ASSERT_EQ(cajas.size(), 1u);
    const std::string& texto = cajas[0];
    EXPECT_EQ(texto.substr(texto.find('\n') + 1), c.caja);
    EXPECT_EQ(texto.rfind("tkMsgFILE", 0), 0u);
    // The environment texts stay; the device texts are left in Spanish.
    EXPECT_STREQ(Traduce("Preparado"), "Ready");
    EXPECT_STREQ(TraducePorIndice(0x1f, TRD_SUCESO, nullptr), "<<<<(ausente)SU=0X00001f >>>>");
  }
}

TEST_F(Traductor, DataFileRangesAreChecked) {
  struct Caso {
    const char* nombre;
    const char* datos;
    const char* caja;
  };
  const Caso casos[] = {
      {"texts count", "x\n", "tkMsgLINE1FIELD1\nNumero de textos mal."},
      {"magnitudes count", "0\n-1\n", "tkMsgLINE2FIELD1\nNumero de textos mal."},
      {"count beyond 2e9", "0\n0\n2000000001\n", "tkMsgLINE3FIELD1\nNumero de textos mal."},
      {"magnitude number", "0\n1\n65536, 1, a\n0\n0\n", "tkMsgLINE3FIELD1\nTamaño de texto no válido"},
      {"magnitude row", "0\n1\n1, 0, a\n0\n0\n", "tkMsgLINE3FIELD2\nTamaño de texto no válido"},
      {"event row", "0\n0\n1\n1, 20001, a\n0\n", "tkMsgLINE4FIELD2\nTamaño de texto no válido"},
      {"unit second number", "0\n0\n0\n1\n1, 65536, a\n", "tkMsgLINE5FIELD2\nTamaño de texto no válido"},
      {"huge count, short file", "0\n2000000000\n1, 1, a\n", "tkMsgLINE4FIELD1"},
      {"section missing", "0\n0\n0\n", "tkMsgLINE4FIELD1\nNumero de textos mal."},
  };
  EscribeDosIdiomas();
  cfg().SetIdioma(9);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    ReiniciaTraductor();
    ASSERT_TRUE(InicTraductor(Indice().c_str(), false));
    EscribeIdioma("datos_en.txt", c.datos);
    EXPECT_FALSE(CargaFicheroDatosIdioma());
    ASSERT_FALSE(host().boxes().empty());
    EXPECT_EQ(host().boxes().back().text, c.caja);
  }
}

TEST_F(Traductor, OffsetArraysThatCannotBeHadAreReported) {
  EscribeDosIdiomas();
  cfg().SetIdioma(9);
  EscribeIdioma("entorno_en.txt", "20000\n1, a, b\n");
  // The count of 20000 asks for more than this limit allows. The file also lacks nearly all its
  // rows, yet the only box is the one about memory, so the arrays are requested before the rows
  // are read.
  FijaLimiteMemoria(40000);
  EXPECT_TRUE(InicTraductor(Indice().c_str(), false));
  FijaLimiteMemoria(0);
  EXPECT_EQ(IdiomaActual(), -1);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Error en petición de memoria"});
}

// A profile's table is used so that bytes can be read straight from memory and the program's
// translator stays untouched. Refusals are expected for most prefixes. What matters is that a
// lookup afterwards still returns a text and never null, whether the load succeeded or not.
TEST_F(Traductor, TruncatedAndOversizedDataNeverReadOutsideTheTables) {
  // Every prefix of a valid data file, and a few hostile ones, read into a
  // profile's table: each either loads or is refused, and every lookup stays
  // inside the tables.
  std::string completo = kDatosIngles;
  std::vector<std::string> entradas;
  for (std::size_t n = 0; n <= completo.size(); ++n) entradas.push_back(completo.substr(0, n));
  entradas.push_back("20000\n20000, a, b\n1, c, d\n0\n0\n0\n");
  entradas.push_back("1\n1, \"" + std::string(5000, 'x') + "\", b\n0\n0\n0\n");
  entradas.push_back("1\n1, a, \"sin cerrar\n0\n0\n0\n");
  static const char kConNulo[] = "1\n1, a\0b, c\n0\n0\n0\n";
  // The length is given explicitly, because building the string from the pointer alone would stop
  // at the embedded null. The subtraction leaves out only the terminator the compiler adds.
  entradas.push_back(std::string(kConNulo, sizeof kConNulo - 1));
  entradas.push_back("0\n1\n65535, 20000, \"" + std::string(255, 0x7F) + "\"\n0\n1\n0, 65535, u\n");
  for (const std::string& entrada : entradas) {
    TablaTraducciones perfil(true);
    CFlujoTexto f;
    f.AbreBytes(entrada, "perfil.prp");
    int linea = 1;
    const bool leido = perfil.LeeFicheroDatos(f, linea);
    // Covers numbers present in the sample, absent ones, the upper end of 65535, values beyond it
    // and a negative one.
    for (int32_t n : {0, 1, 4, 10, 12, 0x11, 65535, 99999, 100000, -5}) {
      for (int tipo : {TRD_MAGNITUD, TRD_SUCESO, TRD_UNIDAD}) {
        EXPECT_NE(perfil.TextoPorIndice(n, tipo), nullptr);
      }
    }
    for (const char* texto : {"a", "Tensión", "c", "Blanco"}) EXPECT_NE(perfil.Busca(texto, TRD_DATOS), nullptr);
    // The counts are compared only after a successful load, since a refused file may have left
    // fewer entries than it announced.
    if (leido) perfil.CompruebaCuentas();
  }
  // A file that loads has every number it counts.
  for (const std::string& texto : TextosCajas()) {
    EXPECT_EQ(texto.find("cont_"), std::string::npos) << texto;
  }
}

TEST_F(Traductor, TruncatedIndexAndEnvironmentFilesNeverLeaveAHalfLanguage) {
  // Every prefix of the index and of the environment file: the translator
  // either has English whole or no language at all.
  EscribeDosIdiomas();
  cfg().SetIdioma(9);
  const std::string indice = kIndiceDosIdiomas;
  const std::string entorno = kEntornoIngles;
  // The full length is left out, because the whole file does load. The longest prefix lacks only
  // the final line end, and even that one must give no language.
  for (std::size_t n = 0; n < indice.size(); ++n) {
    ReiniciaTraductor();
    EscribeIndice(indice.substr(0, n));
    InicTraductor(Indice().c_str(), true);
    EXPECT_EQ(IdiomaActual(), -1) << n;
    EXPECT_STREQ(Traduce("Preparado"), "Preparado");
  }
  // The first loop leaves a cut index on disk. The whole one is put back so that in the next loop
  // only the environment file can be at fault.
  EscribeIndice(indice);
  for (std::size_t n = 0; n < entorno.size(); ++n) {
    ReiniciaTraductor();
    EscribeIdioma("entorno_en.txt", entorno.substr(0, n));
    EXPECT_TRUE(InicTraductor(Indice().c_str(), true));
    EXPECT_EQ(IdiomaActual(), -1) << n;
    EXPECT_STREQ(Traduce("Preparado"), "Preparado");
  }
}

// A profile's magnitudes, events and signals are named in Spanish: each is
// shown in the user's language by the program's data dictionary, one road
// for the three, and left as it stands when the dictionary has no entry.
TEST_F(Traductor, ProfileTableIsTriedFirstAndItsNumberedTextsAreTranslated) {
  // The profile is asked first and the program's dictionary second: "Disparo" gives the profile's
  // own translation, "Tensión" the program's, and magnitude 10, which the profile lacks, the
  // program's "Frequency". Names found by number take another road: event 0x500 is called
  // "Disparo" in the profile and becomes "Trip" through the program's dictionary, not "Trip of the
  // profile".
  CargaIngles();
  TablaTraducciones perfil(true);
  CFlujoTexto f;
  f.AbreBytes(
      "# textos del perfil\n"
      "1\n"
      "1, \"Disparo\", \"Trip of the profile\"\n"
      "2\n"
      "77, 1, \"Propia\"\n"
      "78, 2, \"Tensión\"\n"
      "2\n"
      "0x0500, 1, \"Disparo\"\n"
      "0x0501, 2, \"Sin traducción\"\n"
      "2\n"
      "0x0400, 0, \"Disparo\"\n"
      "0x0401, 0, \"Otra señal\"\n"
      "[SIGUIENTE_BLOQUE]\n",
      "perfil.prp");
  int linea = 1;
  ASSERT_TRUE(perfil.LeeFicheroDatos(f, linea));
  EXPECT_EQ(linea, 13);
  EXPECT_TRUE(perfil.HayIdiomas());  // own texts need no language

  EXPECT_STREQ(TraduceCadena("Disparo", TRD_DATOS, &perfil), "Trip of the profile");
  EXPECT_STREQ(TraduceCadena("Tensión", TRD_DATOS, &perfil), "Voltage");
  EXPECT_STREQ(TraduceCadena("Otra", TRD_DATOS, &perfil), "Otra");
  EXPECT_STREQ(TraducePorIndice(77, TRD_MAGNITUD, &perfil), "Propia");
  EXPECT_STREQ(TraducePorIndice(10, TRD_MAGNITUD, &perfil), "Frequency");
  EXPECT_STREQ(TraducePorIndice(0x500, TRD_SUCESO, &perfil), "Trip");
  EXPECT_STREQ(TraducePorIndice(0x501, TRD_SUCESO, &perfil), "Sin traducción");
  EXPECT_STREQ(TraducePorIndice(78, TRD_MAGNITUD, &perfil), "Voltage");
  EXPECT_STREQ(TraducePorIndice(0x400, TRD_UNIDAD, &perfil), "Trip");
  EXPECT_STREQ(TraducePorIndice(0x401, TRD_UNIDAD, &perfil), "Otra señal");
  EXPECT_TRUE(host().boxes().empty());
}

// The mark follows the finished text, arguments included. An equals sign means translated and a
// question mark missing, with E or e for environment texts and D or d for data texts. A $ is added
// when the translation is blank, and then the source is shown so that there is something to see.
TEST_F(Traductor, MarkingShowsTranslatedAndMissingTexts) {
  CargaIngles();
  ActivaTraza(true, "traza.txt");
  EXPECT_TRUE(ConmutaMarcaTraduccion());
  TablaTraducciones perfil(true);  // a profile's table leaves the switch alone
  EXPECT_TRUE(TablaTraducciones::MarcaTraduccion());

  EXPECT_STREQ(Traduce("Preparado"), "Ready=(E)");
  EXPECT_STREQ(Traduce("Al 100%"), "Al 100%?(e)");
  EXPECT_STREQ(TraduceDato("Tensión"), "Voltage=(D)");
  EXPECT_STREQ(TraduceDato("Blanco"), "Blanco=(D)$");
  EXPECT_STREQ(TraduceDato("Otro"), "Otro?(d)");
  EXPECT_STREQ(Traduce("Disparo fase {}|B"), "Phase B trip=(E)");
  EXPECT_STREQ(TraduceFormato("Línea %d, campo %d"), "Line %d, field %d\nnext\tend=(E)");
  const std::string traza = Traza();
  // In the trace line the percent sign of "Al 100%" is written as W.
  EXPECT_NE(traza.find("NT(E)!:Al 100W"), std::string::npos);
  EXPECT_NE(traza.find("NT(D)!:Otro"), std::string::npos);

  EXPECT_FALSE(ConmutaMarcaTraduccion());
  EXPECT_STREQ(Traduce("Preparado"), "Ready");
  EXPECT_STREQ(TraduceDato("Blanco"), " ");
}

// Only data texts and events that lack a translation are collected, each once. "Tensión" and event
// 0x11 are known, the environment text and the magnitude are not of the collected kinds, and
// "Añadir {}|3" is kept without its argument. Both files begin with the number of entries.
TEST_F(Traductor, CaptureCollectsMissingTextsAndEventsAndWritesThem) {
  CargaIngles();
  ASSERT_EQ(TarsyCfg::CreaDirectorios(cfg().GetPathTmp()), 0);
  ActivaTraza(true, "traza.txt");
  ActivaCapturaTextos();
  TraduceDato("Sin traducir");
  TraduceDato("Sin traducir");
  TraduceDato("Tensión");
  TraduceDato("Añadir {}|3");
  Traduce("Entorno sin traducir");
  TraducePorIndice(0x1234, TRD_SUCESO, nullptr);
  TraducePorIndice(0x1234, TRD_SUCESO, nullptr);
  TraducePorIndice(0x11, TRD_SUCESO, nullptr);
  TraducePorIndice(7, TRD_SUCESO, nullptr);
  TraducePorIndice(3, TRD_MAGNITUD, nullptr);
  EXPECT_NE(Traza().find("NT(D)S:<<<<(ausente)SU=0X001234 >>>>"), std::string::npos);

  GuardaTextosNuevos();
  const fs::path tmp = cfg().GetPathTmp();
  // The ñ is written as the single byte F1. The literal is split after it because the a and d that
  // follow are hexadecimal digits and would otherwise be taken into the escape.
  EXPECT_EQ(prueba::LeeFichero(tmp / "textos_perfil_nuevos.txt"), "2\r\nSin traducir, 32\r\nA\xF1" "adir {}, 16\r\n");
  EXPECT_EQ(prueba::LeeFichero(tmp / "sucesos_perfil_nuevos.txt"),
            "2\r\n"
            "0x1234,128,0x0000,\"suceso0x1234\"\t#   4660\r\n"
            "0x0007,128,0x0000,\"suceso0x0007\"\t#      7\r\n");

  // Capture is off; the lists stay.
  TraduceDato("Después");
  EXPECT_EQ(ObtenTraductor().TextosNuevos().size(), 2u);
  EXPECT_FALSE(ObtenTraductor().CapturaActiva());

  // A folder that cannot take the files is reported and skipped.
  fs::remove_all(tmp);
  GuardaTextosNuevos();
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_NE(cajas[0].find("Aserción fallida: fp != NULL"), std::string::npos);
}

TEST_F(Traductor, LanguageQueries) {
  CargaIngles();
  EXPECT_TRUE(HayIdiomas());
  EXPECT_EQ(NumIdiomas(), 2);
  EXPECT_EQ(IdIdioma(1), 10);
  EXPECT_STREQ(NombreIdioma(0), "English");
  EXPECT_EQ(NombreIdioma(2), nullptr);
  EXPECT_EQ(NombreIdioma(-1), nullptr);
  // Names are compared without regard to case, the accented letters included.
  EXPECT_EQ(BuscaIdiomaPorNombre("ESPAÑOL"), 10);
  EXPECT_EQ(BuscaIdiomaPorNombre("english"), 9);
  EXPECT_EQ(BuscaIdiomaPorNombre("Klingon"), -1);
  EXPECT_EQ(BuscaIdiomaPorNombre(nullptr), -1);

  IDIOMA idioma;
  ObtenDatosIdioma(10, &idioma);
  EXPECT_EQ(idioma.id, 10);
  EXPECT_EQ(idioma.nombre, "Español");
  EXPECT_EQ(idioma.fichero_entorno, "entorno_es.txt");
  EXPECT_EQ(idioma.fichero_datos, "datos_es.txt");
  IDIOMA otro;
  // An id that is not in the index leaves the caller's id field alone, which the 5 makes visible.
  // The other fields checked receive -1 and placeholder texts, and no box is raised.
  otro.id = 5;
  ObtenDatosIdioma(77, &otro);
  EXPECT_EQ(otro.id, 5);
  EXPECT_EQ(otro.numero, -1);
  EXPECT_EQ(otro.nombre, "<<id_language=77>>");
  EXPECT_EQ(otro.fichero_entorno, "<<fichero entrono?>>");
  EXPECT_EQ(otro.fichero_datos, "<<fichero datos?>>");
  EXPECT_TRUE(host().boxes().empty());

  // Comes last because, unlike NombreIdioma, which answers null without a word, this call reports
  // an index out of range, and the boxes had to be empty until here.
  EXPECT_EQ(IdIdioma(2), 0);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("indice >= 0 && indice < n_Idiomas"), std::string::npos);
}

TEST_F(Traductor, ReloadingChangesLanguageAndReleasingKeepsTheLanguages) {
  CargaIngles();
  // Releasing drops the texts but keeps the index and the current language. A number therefore
  // reads as absent and not as being without a language.
  LiberaTraductor();
  EXPECT_EQ(IdiomaActual(), 9);
  EXPECT_EQ(NumIdiomas(), 2);
  EXPECT_STREQ(Traduce("Preparado"), "Preparado");
  EXPECT_STREQ(TraducePorIndice(10, TRD_MAGNITUD, nullptr), "<<<<(ausente)SA=0X00000a>>>>");

  ASSERT_TRUE(ObtenTraductor().CargaIdioma(9, 2, true));
  EXPECT_STREQ(Traduce("Preparado"), "Ready");
  ASSERT_TRUE(ObtenTraductor().CargaIdioma(10, 2, true));
  EXPECT_EQ(IdiomaActual(), 10);
  EXPECT_STREQ(Traduce("Preparado"), "Preparado");
  // The second argument is how many languages of the index are searched. Spanish is the second, so
  // with 1 it is not found and the load fails.
  EXPECT_FALSE(ObtenTraductor().CargaIdioma(10, 1, true));
  EXPECT_TRUE(ObtenTraductor().CargaIdioma(10, 50, true));  // a count past the index reads as the index

  // The language the user chooses is stored, the translator reloaded.
  cfg().SetIdioma(10);
  LiberaTraductor();
  ASSERT_TRUE(InicTraductor(Indice().c_str(), true));
  EXPECT_EQ(IdiomaActual(), 10);
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(Traductor, DataFileWithoutACurrentLanguageAsksForTheDatabase) {
  EXPECT_FALSE(CargaFicheroDatosIdioma());
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_EQ(cajas[0].rfind("There is no language files!\n", 0), 0u);
  EXPECT_EQ(cajas[1].rfind("Please install the DataBase.\n", 0), 0u);
}

TEST_F(Traductor, TracesTheIndexAndLanguagePaths) {
  EscribeDosIdiomas();
  cfg().SetIdioma(9);
  // Tracing has to be on before InicTraductor, because the paths are written while the files are
  // being loaded.
  ActivaTraza(true, "traza.txt");
  ASSERT_TRUE(InicTraductor(Indice().c_str(), false));
  const std::string traza = Traza();
  EXPECT_NE(traza.find("m_lpCmdLine="), std::string::npos);
  EXPECT_NE(traza.find("path_idiomas=" + Indice().string()), std::string::npos);
  EXPECT_NE(traza.find("path_idioma=" + (Idiomas() / "entorno_en.txt").string()), std::string::npos);
}

// A reset goes further than LiberaTraductor: it also forgets the languages and the current one.
// The marking switch is shared by the tables, so if it stayed on, the last lookup would read
// "Preparado?(e)".
TEST_F(Traductor, ResetGivesAnEmptyTableWithMarkingOff) {
  CargaIngles();
  ConmutaMarcaTraduccion();
  ReiniciaTraductor();
  EXPECT_FALSE(TablaTraducciones::MarcaTraduccion());
  EXPECT_EQ(IdiomaActual(), -1);
  EXPECT_EQ(NumIdiomas(), 0);
  EXPECT_STREQ(Traduce("Preparado"), "Preparado");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
