/*
 * Exercises the file helpers on real files in the fixture's folder, and judges them by return
 * values, reported boxes and what is left on disk. Failure cases matter as much as successes: a
 * write that fails must leave the old content, and a read that fails must reset its outputs.
 * Another thread is the password on command lines, followed into the trace, the companion's
 * parameter file and the crash copy. The work folder, memory limit, CSV data and registry file are
 * settings shared by the whole process, so the fixture restores them after each test.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "core/comunes_ficheros.h"
#include "core/lector_csv.h"
#include "core/memoria.h"
#include "platform/registry.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class Ficheros : public prueba::PruebaConEntorno {
 protected:
  // The base set-up comes first because dir() is used right after it; TearDown undoes this class's
  // settings before the base's.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    fs::create_directories(dir() / "tmp");
    FijaDirectorioTrabajo((dir() / "tmp").string());
  }
  // This runs even when an assertion ends a test early, so a limit such as the 1024 set below
  // cannot reach the next test.
  void TearDown() override {
    FijaDirectorioTrabajo("");
    FijaLimiteMemoria(0);
    LiberaCSV();
    platform::SetRegistryFile("");
    PruebaConEntorno::TearDown();
  }
  std::string Lee(const std::string& nombre) { return prueba::LeeFichero(dir() / nombre); }
  void Escribe(const std::string& nombre, const std::string& texto) { prueba::EscribeFichero(dir() / nombre, texto); }
  std::string Ruta(const std::string& nombre) { return (dir() / nombre).string(); }
  // No temporary file is left behind in the folder.
  std::vector<std::string> Nombres(const std::string& carpeta = ".") {
    std::vector<std::string> nombres;
    for (const auto& e : fs::directory_iterator(dir() / carpeta)) nombres.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(nombres.begin(), nombres.end());
    return nombres;
  }
};

TEST_F(Ficheros, WholeFiles) {
  // The length is given because the text starts with a NUL and would otherwise be taken as empty.
  Escribe("bin.dat", std::string("\x00\x01\xff", 3));
  uint8_t* buffer = nullptr;
  std::size_t longitud = 0;
  ASSERT_TRUE(LeeFicheroBinario(Ruta("bin.dat").c_str(), &buffer, &longitud));
  EXPECT_EQ(prueba::Hex(buffer, longitud), "00 01 ff");
  // A successful read hands the buffer over to the caller, who has to give it back with
  // LiberaMemoria.
  LiberaMemoria(buffer);
  EXPECT_TRUE(host().boxes().empty());

  Escribe("vacio.dat", "");
  EXPECT_FALSE(LeeFicheroBinario(Ruta("vacio.dat").c_str(), &buffer, &longitud));
  // The variable held the freed address of the first read, so this shows that a failed read resets
  // the pointer and the length. An empty file counts as a failure.
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(longitud, 0u);
  EXPECT_FALSE(LeeFicheroBinario(Ruta("falta.dat").c_str(), &buffer, &longitud));
  auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_NE(cajas[0].find("Aserción fallida: (*longitud) > 0"), std::string::npos);
  EXPECT_NE(cajas[1].find("Aserción fallida: fp != NULL"), std::string::npos);

  Escribe("texto.txt", "Configuraci\xf3n\r\n");  // Windows-1252
  // Text is converted on reading: the single byte f3 becomes the two UTF-8 bytes of "ó", while the
  // line ends stay as they are.
  EXPECT_EQ(LeeFichero(Ruta("texto.txt").c_str()), "Configuración\r\n");
  EXPECT_EQ(LeeFichero(Ruta("falta.txt").c_str()), "");
  EXPECT_EQ(RutaEnDirectorioActual("x.txt"), fs::current_path().string() + "/x.txt");
}

TEST_F(Ficheros, LineAddedAtTheBeginning) {
  Escribe("res.txt", "uno\r\ndos\ntres");
  EXPECT_EQ(AnadeLineaAlPrincipio(Ruta("res.txt").c_str(), "cabecera"), 0);
  // Line ends come out uniform: the bare line feed after "dos" becomes CR LF, and "tres", which
  // had none, gets one.
  EXPECT_EQ(Lee("res.txt"), "cabecera\r\nuno\r\ndos\r\ntres\r\n");
  EXPECT_EQ(Nombres(), (std::vector<std::string>{"res.txt", "tmp"}));

  // The line takes the encoding of the file it joins.
  Escribe("cp.txt", "a\xf1o\r\n");
  AnadeLineaAlPrincipio(Ruta("cp.txt").c_str(), "código");
  // The literal is split because the "d" of "digo" is a hexadecimal digit and would be read as
  // part of the \xf3 escape.
  EXPECT_EQ(Lee("cp.txt"), "c\xf3" "digo\r\na\xf1o\r\n");
  Escribe("utf.txt", "año\r\n");
  AnadeLineaAlPrincipio(Ruta("utf.txt").c_str(), "código");
  EXPECT_EQ(Lee("utf.txt"), "código\r\naño\r\n");
}

TEST_F(Ficheros, LineAtTheBeginningLeavesTheFileAloneOnFailure) {
  EXPECT_EQ(AnadeLineaAlPrincipio(Ruta("falta.txt").c_str(), "x"), -1);
  EXPECT_FALSE(fs::exists(dir() / "falta.txt"));
  Escribe("res.txt", "uno\n" + std::string(5000, 'x') + "\n");
  const std::string antes = Lee("res.txt");
  // The second line, 5000 characters long, does not fit under this limit, so the call fails with
  // the file already found and opened for reading.
  FijaLimiteMemoria(1024);
  EXPECT_EQ(AnadeLineaAlPrincipio(Ruta("res.txt").c_str(), "cabecera"), -1);
  EXPECT_EQ(Lee("res.txt"), antes);
}

// A listing that cannot all go (a file size limit stands in for a full
// disk, met as the program meets it) leaves the file as it was, added to or
// replaced, and its other link too; the reason comes back.
TEST_F(Ficheros, AListingThatCannotAllGoLeavesTheFileAsItWas) {
  const std::string viejo = "cabecera\r\nfila 1\r\n";
  const std::string filas(4000, 'f');
  for (const bool nuevo : {false, true}) {
    SCOPED_TRACE(nuevo ? "replaced" : "added to");
    Escribe("listado.txt", viejo);
    // The link of the previous pass has to go, since create_hard_link fails if the name exists; on
    // the first pass there is nothing to remove.
    fs::remove(dir() / "enlace.txt");
    fs::create_hard_link(dir() / "listado.txt", dir() / "enlace.txt");
    // The limit is lowered in a child because a hard limit cannot be raised again without
    // privileges. What the lambda returns comes back in error.
    const std::optional<int> error = prueba::EnHijoConLimite([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      // The old text has 18 bytes and the new one 4000, so the limit is met partway through. With
      // SIGXFSZ ignored, the write fails with EFBIG instead of the signal ending the child.
      const struct rlimit limite = {2000, 2000};
      // 125 differs from EFBIG, so a limit that could not be set fails the test instead of passing
      // for the expected error.
      if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
      int motivo = 0;
      return EscribeListado(Ruta("listado.txt"), nuevo, filas, &motivo) ? 0 : motivo;
    });
    EXPECT_EQ(error, std::optional<int>(EFBIG));
    EXPECT_EQ(Lee("listado.txt"), viejo);
    EXPECT_EQ(Lee("enlace.txt"), viejo);
    EXPECT_EQ(Nombres(), (std::vector<std::string>{"enlace.txt", "listado.txt", "tmp"}));
    int motivo = 0;
    // The same call without the limit succeeds, which shows that the limit alone caused the
    // failure. With nuevo the rows replace the old text; without it they follow it.
    EXPECT_TRUE(EscribeListado(Ruta("listado.txt"), nuevo, filas, &motivo));
    EXPECT_EQ(Lee("listado.txt"), nuevo ? filas : viejo + filas);
  }
}

TEST_F(Ficheros, FileSetFileIsNormalised) {
  Escribe("fs.xml",
          "<?xml version=\"1.0\"?>\r\n<fileSetVANTOR>\r\n\t\t<item>\r\n\t\t\t<value/>\r\n\t\t\t<value>3</value>\r\n"
          "\t\t</item>\r\n</fileSetVANTOR>\r\n");
  // Three changes are expected: CR LF becomes a line feed, an empty value gets a blank before its
  // slash, and the line end after the closing root tag goes.
  ASSERT_TRUE(NormalizaFicheroFileSet(Ruta("fs.xml").c_str()));
  EXPECT_EQ(Lee("fs.xml"),
            "<?xml version=\"1.0\"?>\n<fileSetVANTOR>\n\t\t<item>\n\t\t\t<value />\n\t\t\t<value>3</value>\n"
            "\t\t</item>\n</fileSetVANTOR>");
  // Without empty values only the line ends change.
  Escribe("sin.xml", "<a>\r\n\t<value>1</value>\r\n</fileSetVANTOR>\r\n");
  ASSERT_TRUE(NormalizaFicheroFileSet(Ruta("sin.xml").c_str()));
  EXPECT_EQ(Lee("sin.xml"), "<a>\n\t<value>1</value>\n</fileSetVANTOR>");
  EXPECT_FALSE(NormalizaFicheroFileSet(Ruta("falta.xml").c_str()));
  EXPECT_FALSE(fs::exists(dir() / "falta.xml"));
}

TEST_F(Ficheros, CountingLinesOfCommaSeparatedFiles) {
  struct Caso {
    const char* texto;
    int lineas;
    int datos;
  } casos[] = {
      {"# comentario\n\nA,1\nB,2\n", 4, 2},
      {"A,1\r\nB", 2, 2},
      {",x\n#\n \"#\"\n", 3, 2},
      {"", 0, 0},
  };
  // Comments and blank lines count as lines but not as data. In the third case ",x" is data
  // despite its empty first field, and so is a quoted "#"; only the bare one is a comment. A last
  // line without a line end still counts.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    Escribe("c.csv", c.texto);
    // The odd starting value shows that the count is written even when it is 0.
    int datos = -5;
    EXPECT_EQ(CuentaLineasCSV(Ruta("c.csv").c_str(), &datos), c.lineas);
    EXPECT_EQ(datos, c.datos);
  }
  int datos = -5;
  EXPECT_EQ(CuentaLineasCSV(Ruta("falta.csv").c_str(), &datos), 0);
  EXPECT_EQ(datos, 0);
}

TEST_F(Ficheros, CompanionParametersAreReadFromTheWorkFolder) {
  EXPECT_EQ(PathParamsTools(), Ruta("tmp/ParamsTools.txt"));
  // The old entry must disappear although the file does not exist yet: a failed read empties the
  // list.
  std::vector<std::string> parametros{"viejo"};
  EXPECT_FALSE(LeeParamsTools(&parametros));
  EXPECT_TRUE(parametros.empty());

  // Only the text before the first comma is kept, without surrounding blanks or quotes. The blank
  // line gives an empty entry, so later parameters keep their positions.
  Escribe("tmp/ParamsTools.txt",
          "C:\\Setara\\Setara.exe,programa\r\n  0x0c0a  ,idioma\r\n\r\n\"/datos/perfil 1.prp\",perfil\r\nCami\xf3n\r\n");
  ASSERT_TRUE(LeeParamsTools(&parametros));
  EXPECT_EQ(parametros, (std::vector<std::string>{"C:\\Setara\\Setara.exe", "0x0c0a", "", "/datos/perfil 1.prp",
                                                  "Camión"}));
}

TEST_F(Ficheros, CompanionParametersAreWrittenOnePerLineWithoutThePassword) {
  ActivaTraza(true, Ruta("traza.txt").c_str());
  const char* argv[] = {"/opt/setara/Setara", "0x0c0a", "-pws", "S3creto", "Perfil año"};
  EscribeParamsTools(5, argv);
  // The number of arguments, program included, goes into the file name, and the text is written in
  // Windows-1252: "ñ" is the byte f1.
  EXPECT_EQ(Lee("tmp/ParamsTools_5.txt"), "/opt/setara/Setara\r\n0x0c0a\r\n-pws\r\n****\r\nPerfil a\xf1o\r\n");
  EXPECT_NE(Lee("traza.txt").find("PathParamsTools_n=" + Ruta("tmp/ParamsTools_5.txt") + "\r\n"), std::string::npos);

  // What was written reads back the same.
  fs::rename(dir() / "tmp/ParamsTools_5.txt", dir() / "tmp/ParamsTools.txt");
  // The reader's file name carries no count, hence the rename. The password comes back as
  // asterisks because it was never written.
  std::vector<std::string> parametros;
  ASSERT_TRUE(LeeParamsTools(&parametros));
  EXPECT_EQ(parametros,
            (std::vector<std::string>{"/opt/setara/Setara", "0x0c0a", "-pws", "****", "Perfil año"}));

  FijaDirectorioTrabajo(Ruta("no_existe"));
  EscribeParamsTools(1, argv);
  EXPECT_NE(Lee("traza.txt").find("No se puede abrir " + Ruta("no_existe/ParamsTools_1.txt") + "?" "?!!"),
            std::string::npos);
}

// The password reaches the file in no form: after its switch in any case,
// joined to it by '=' or ':', or after a switch that ends in '='.
TEST_F(Ficheros, CompanionParametersHideThePasswordInEveryForm) {
  ActivaTraza(true, Ruta("traza.txt").c_str());
  struct Caso {
    std::vector<const char*> argumentos;
    std::string esperado;
  };
  // The switch keeps its spelling and separator, and the value becomes four asterisks whatever its
  // length. In the last case the closing quote goes with the value. Arguments after the password
  // stay readable.
  const Caso casos[] = {
      {{"Setara", "-pws=S3creto", "0x0c0a"}, "Setara\r\n-pws=****\r\n0x0c0a\r\n"},
      {{"Setara", "-PWS", "S3creto", "0x0c0a"}, "Setara\r\n-PWS\r\n****\r\n0x0c0a\r\n"},
      {{"Setara", "-Pws:S3creto"}, "Setara\r\n-Pws:****\r\n"},
      {{"Setara", "-pws=", "S3creto con blancos", "0x0c0a"}, "Setara\r\n-pws=\r\n****\r\n0x0c0a\r\n"},
      {{"Setara", "-pws S3creto"}, "Setara\r\n-pws ****\r\n"},
      {{"Setara", "\"-PWS=S3creto\""}, "Setara\r\n\"-PWS=****\r\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.esperado);
    const int argc = static_cast<int>(caso.argumentos.size());
    EscribeParamsTools(argc, caso.argumentos.data());
    // Cases with the same number of arguments share a file name, so this exact comparison also
    // shows that the file is replaced and not added to.
    EXPECT_EQ(Lee("tmp/ParamsTools_" + std::to_string(argc) + ".txt"), caso.esperado);
  }
  EXPECT_EQ(Lee("traza.txt").find("S3creto"), std::string::npos);
}

// A password with blanks, in every form a command line may carry it, reaches
// none of the places that write command lines out: the trace (the joined
// line and one line per argument), the companion's parameter file, and the
// crash report's copy of the trace.
TEST_F(Ficheros, CommandLinePasswordsWithBlanksAreHiddenWholeEverywhere) {
  struct Caso {
    std::vector<const char*> argumentos;
    std::string linea;  // the joined line as traced
    // A value holding " -" cannot be told from a next switch once its
    // quotes are lost: such a line is traced only as the program joins it.
    bool llana = true;
  };
  // The expected line leaves out the program name. In the last case one argument holds a whole
  // command line: it is quoted as a unit, and the password inside it runs up to the next " -".
  const Caso casos[] = {
      {{"Setara", "-app", "cli", "-PWS", "S3cr3t PWd", "-CMD", "GETMEAS"}, "-app cli -PWS **** -CMD GETMEAS"},
      {{"Setara", "-app", "cli", "-pws=S3cr3t PWd", "-CMD", "GETMEAS"}, "-app cli -pws=**** -CMD GETMEAS"},
      {{"Setara", "-app", "cli", "-Pws:S3cr3t PWd"}, "-app cli -Pws:****"},
      {{"Setara", "-pWs", "S3cr3t -PWd", "-IP", "10.0.0.1"}, "-pWs **** -IP 10.0.0.1", false},
      {{"Setara", "-PWS", "\"S3cr3t PWd\""}, "-PWS ****"},
      {{"Setara", "\"-PWS=S3cr3t PWd\""}, "\"-PWS=****"},
      {{"Setara", "-PWS=", "S3cr3t PWd", "-U", "ana"}, "-PWS= **** -U ana"},
      {{"Setara", "-app cli -pws S3cr3t PWd -CMD GETMEAS"}, "\"-app cli -pws **** -CMD GETMEAS\""},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.linea);
    // A fresh trace for each case keeps the text of earlier cases from satisfying or spoiling the
    // checks below.
    const std::string traza = Ruta("traza" + std::to_string(++n) + ".txt");
    ActivaTraza(true, traza.c_str());
    const std::vector<std::string> argumentos(caso.argumentos.begin(), caso.argumentos.end());
    EXPECT_EQ(LineaArgumentosTrazable(argumentos), caso.linea);
    TrazaPrintf("m_lpCmdLine=%s", LineaArgumentosTrazable(argumentos).c_str());
    // Masking works on the separate arguments here, so a value such as "S3cr3t -PWd" is hidden
    // whole although its second half looks like a switch.
    const std::vector<std::string> seguros = EnmascaraArgumentos(argumentos);
    for (std::size_t i = 0; i < seguros.size(); ++i) TrazaPrintf("__argv[%d]=%s", static_cast<int>(i), seguros[i].c_str());
    // A line joined without quotes, as any trace of the arguments may be.
    if (caso.llana) {
      // This line is built from the unmasked arguments, so only TrazaPrintf itself can hide the
      // password in it.
      std::string llana;
      for (const std::string& a : argumentos) llana += a + " ";
      TrazaPrintf("%s", llana.c_str());
    }
    const int argc = static_cast<int>(caso.argumentos.size());
    EscribeParamsTools(argc, caso.argumentos.data());
    // The copy is taken while the trace is still active; the trace is switched off before the
    // files are read back.
    ASSERT_TRUE(CopiaTrazaCrash(Ruta("crash.TXT").c_str(), 0, 11));
    ActivaTraza(false, "");

    const std::string escrito[] = {Lee("traza" + std::to_string(n) + ".txt"),
                                   Lee("tmp/ParamsTools_" + std::to_string(argc) + ".txt"), Lee("crash.TXT")};
    // Both halves of the password are searched for, since a mask that stopped at the blank would
    // hide the first and leave the second. The asterisks show that the value was masked and not
    // that the line was missing.
    for (const std::string& e : escrito) {
      EXPECT_EQ(e.find("S3cr3t"), std::string::npos) << e;
      EXPECT_EQ(e.find("PWd"), std::string::npos) << e;
      EXPECT_NE(e.find("****"), std::string::npos) << e;
    }
    EXPECT_NE(escrito[0].find("m_lpCmdLine=" + caso.linea + "\r\n"), std::string::npos) << escrito[0];
  }
}

TEST_F(Ficheros, RegistryValuesOfEveryType) {
  platform::SetRegistryFile(Ruta("registro.ini"));
  Escribe("registro.ini",
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantor P&C\\Base de datos Meltrix]\r\n"
          "Version=\"3.25\"\r\nNivel=dword:0000001f\r\nFirma=hex:de,ad\r\n");
  const char* kClave = "SOFTWARE\\Vantor P&C\\Base de datos Meltrix";
  char texto[260] = {};
  // The size works both ways: the room available goes in, and the bytes of the value come out.
  uint32_t tam = sizeof texto;
  ASSERT_TRUE(LeeValorRegistro(platform::RegistryRoot::kLocalMachine, kClave, "Version", texto, &tam));
  EXPECT_STREQ(texto, "3.25");
  EXPECT_EQ(tam, 5u);  // with its terminator
  // The last call left 5 here, so the room is set again before each read. Key and value names are
  // matched without regard to case.
  tam = sizeof texto;
  ASSERT_TRUE(LeeValorRegistro(platform::RegistryRoot::kLocalMachine, "software\\vantor p&c\\BASE DE DATOS MELTRIX",
                               "version", texto, &tam));
  uint32_t nivel = 0;
  tam = sizeof nivel;
  ASSERT_TRUE(LeeValorRegistro(platform::RegistryRoot::kLocalMachine, kClave, "Nivel", &nivel, &tam));
  // The registry file writes a dword in hexadecimal: 1f is 31.
  EXPECT_EQ(nivel, 31u);
  uint8_t firma[2] = {};
  tam = sizeof firma;
  ASSERT_TRUE(LeeValorRegistro(platform::RegistryRoot::kLocalMachine, kClave, "Firma", firma, &tam));
  EXPECT_EQ(prueba::Hex(firma, 2), "de ad");

  // Three bytes cannot hold the five of "3.25" with its terminator. The call fails, reports the
  // size needed and leaves the buffer untouched.
  char corto[3] = {'x', 'x', 'x'};
  tam = sizeof corto;
  EXPECT_FALSE(LeeValorRegistro(platform::RegistryRoot::kLocalMachine, kClave, "Version", corto, &tam));
  EXPECT_EQ(tam, 5u);  // the room it needs
  EXPECT_EQ(corto[0], 'x');
  // With full room again, the next failures come from the other root, the unknown value and the
  // unknown key, not from the size.
  tam = sizeof texto;
  EXPECT_FALSE(LeeValorRegistro(platform::RegistryRoot::kCurrentUser, kClave, "Version", texto, &tam));
  EXPECT_FALSE(LeeValorRegistro(platform::RegistryRoot::kLocalMachine, kClave, "Otra", texto, &tam));
  EXPECT_FALSE(LeeValorRegistro(platform::RegistryRoot::kLocalMachine, "SOFTWARE\\Nada", "Version", texto, &tam));
}

TEST_F(Ficheros, ExportFormatCodesByExtension) {
  struct Caso {
    const char* extension;
    int codigo;
  } casos[] = {{"xml", 0}, {"PR3", 1}, {"xls", 2}, {"Txt", 3}, {"sql", 5}, {"csv", -1}, {"", -1}, {nullptr, -1}};
  // Letter case does not matter, and an unknown, empty or null extension gives -1.
  for (const Caso& c : casos) EXPECT_EQ(CodigoExtensionExport(c.extension), c.codigo);

  EXPECT_EQ(TipoFicheroPorExtension("/datos/AJUSTES.XLS"), 2);
  EXPECT_EQ(TipoFicheroPorExtension("informe.2023.sql"), 5);
  EXPECT_TRUE(host().boxes().empty());
  // The -1 for an unknown extension comes back as 255, its value in an unsigned byte, after a
  // report that Tipo >= 0 failed. The empty box list above shows that known extensions report
  // nothing.
  EXPECT_EQ(TipoFicheroPorExtension("/datos/a.csv"), 255);
  EXPECT_EQ(TipoFicheroPorExtension("/datos/sin_extension"), 255);
  auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_NE(cajas[0].find("Aserción fallida: Tipo >= 0"), std::string::npos);
}

}  // namespace
