#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/TraceMaker.h"
#include "platform/own_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class Traza : public prueba::PruebaConEntorno {
 protected:
  std::string Contenido(const char* nombre = "traza.txt") { return prueba::LeeFichero(dir() / nombre); }
  // Switches tracing on and forgets the switching line.
  void Activa() {
    ActivaTraza(true, "traza.txt");
    fs::remove(dir() / "traza.txt");
  }
};

// Whether the text is exactly the pattern, where \d stands for one digit and
// \d+ for one or more, every other character for itself. (Not std::regex:
// gcc 12 reports its internals as maybe uninitialised.)
bool Coincide(std::string_view texto, std::string_view patron) {
  const auto digito = [](char c) { return c >= '0' && c <= '9'; };
  while (!patron.empty()) {
    if (patron.starts_with("\\d+")) {
      std::size_t n = 0;
      while (n < texto.size() && digito(texto[n])) ++n;
      for (; n > 0; --n) {
        if (Coincide(texto.substr(n), patron.substr(3))) return true;
      }
      return false;
    }
    if (patron.starts_with("\\d")) {
      if (texto.empty() || !digito(texto[0])) return false;
      patron.remove_prefix(2);
    } else {
      if (texto.empty() || texto[0] != patron[0]) return false;
      patron.remove_prefix(1);
    }
    texto.remove_prefix(1);
  }
  return texto.empty();
}

const std::string kMarca = "\r\n\tCOMMS: \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d  ";

TEST_F(Traza, SwitchingOnWithEmptyNameUsesTheDefaultFile) {
  EXPECT_FALSE(ActivaTraza(true, ""));
  EXPECT_TRUE(TrazaActiva());
  EXPECT_EQ(ObtenTraceMaker()->Fichero(), "_TraceLog.txt");
  EXPECT_TRUE(Coincide(Contenido("_TraceLog.txt"), kMarca + "tracer_enable switch to TRUE\r\n"));
}

// The trace is the program's own from its first line: the name it is
// switched on with (the bare default too, by the folder it is named in) is a
// name the program keeps, and another user's link standing there is not
// followed: the file it leads to takes no line, and the name is said to be
// left as it is.
TEST_F(Traza, TheTraceIsTheProgramsOwnFromItsFirstLine) {
  ActivaTraza(true, "");
  ActivaTraza(false, "");
  EXPECT_TRUE(platform::IsKeptName((dir() / "_TraceLog.txt").string()));
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs the superuser to make it";
  const fs::path privado = dir() / "privado.txt";
  prueba::EscribeFichero(privado, "root's");
  ASSERT_EQ(::chmod(privado.c_str(), 0600), 0);
  const fs::path enlace = dir() / "ajena.txt";
  fs::create_symlink(privado, enlace);
  ASSERT_EQ(::lchown(enlace.c_str(), 54321, 54321), 0);
  ActivaTraza(true, enlace.c_str());
  TrazaPrintf("una linea");
  ActivaTraza(false, "");
  EXPECT_EQ(prueba::LeeFichero(privado), "root's");
  EXPECT_TRUE(fs::is_symlink(enlace));
  EXPECT_TRUE(platform::LeftAsAnotherUsers(enlace.string()));
}

TEST_F(Traza, SwitchingOffWritesBeforeStoppingAndOffFromOffWritesNothing) {
  ActivaTraza(true, "traza.txt");
  EXPECT_TRUE(ActivaTraza(false, "traza.txt"));
  EXPECT_TRUE(Coincide(Contenido(), kMarca + "tracer_enable switch to TRUE\r\n" + kMarca + "Trace file=traza.txt\r\n" +
                                        kMarca + "tracer_enable switch to FALSE\r\n"));
  std::string antes = Contenido();
  EXPECT_FALSE(ActivaTraza(false, "traza.txt"));
  TrazaPrintf("nada");
  EXPECT_EQ(Contenido(), antes);
}

TEST_F(Traza, FileOverTheCapRestartsExactCapIsAppended) {
  Activa();
  const auto cap = static_cast<uintmax_t>(CTraceMaker::kTamMaximoInicial);
  ASSERT_EQ(cap, 10485760u);
  {
    prueba::EscribeFichero(dir() / "traza.txt", "");
    ASSERT_EQ(::truncate((dir() / "traza.txt").c_str(), static_cast<off_t>(cap)), 0);
    TrazaTexto("sigue");
    EXPECT_EQ(fs::file_size(dir() / "traza.txt"), cap + 7);
  }
  {
    ASSERT_EQ(::truncate((dir() / "traza.txt").c_str(), static_cast<off_t>(cap + 1)), 0);
    TrazaTexto("nueva");
    EXPECT_EQ(Contenido(), "nueva\r\n");
  }
}

// The file is held between lines: one removed, or replaced by another file,
// is let go and the name opened again, and a file over the cap restarts
// through the handle held, a link to it staying a link.
TEST_F(Traza, FileRemovedReplacedOrOverTheCapIsWrittenWhereTheNameLeads) {
  Activa();
  TrazaTexto("uno");
  EXPECT_EQ(Contenido(), "uno\r\n");
  fs::remove(dir() / "traza.txt");
  TrazaTexto("dos");
  EXPECT_EQ(Contenido(), "dos\r\n");
  prueba::EscribeFichero(dir() / "nueva.txt", "otra\r\n");
  fs::rename(dir() / "nueva.txt", dir() / "traza.txt");
  TrazaTexto("tres");
  EXPECT_EQ(Contenido(), "otra\r\ntres\r\n");

  prueba::EscribeFichero(dir() / "destino.txt", "");
  fs::create_symlink("destino.txt", dir() / "enlace.txt");
  ActivaTraza(true, "enlace.txt");
  TrazaTexto("por el enlace");
  ASSERT_EQ(::truncate((dir() / "destino.txt").c_str(), static_cast<off_t>(CTraceMaker::kTamMaximoInicial) + 1), 0);
  TrazaTexto("de nuevo");
  EXPECT_TRUE(fs::is_symlink(dir() / "enlace.txt"));
  EXPECT_EQ(Contenido("destino.txt"), "de nuevo\r\n");
}

// A link another user left in a sticky world-writable folder is never
// followed: not when the trace is switched on there, nor when it takes the
// place of the trace file held.
TEST_F(Traza, AnotherUsersLinkIsNeverWrittenThrough) {
  const fs::path comun = dir() / "comun";
  fs::create_directory(comun);
  ASSERT_EQ(::chmod(comun.c_str(), 01777), 0);
  prueba::EscribeFichero(dir() / "victima.txt", "intacto");
  const auto planta = [&](const fs::path& enlace) {
    fs::create_symlink(dir() / "victima.txt", enlace);
    return ::lchown(enlace.c_str(), 54321, 54321) == 0;
  };
  if (!planta(comun / "ajeno.txt")) GTEST_SKIP() << "no link can be given to another user";
  ActivaTraza(true, (comun / "ajeno.txt").c_str());
  TrazaTexto("no");
  EXPECT_EQ(Contenido("victima.txt"), "intacto");

  ActivaTraza(true, (comun / "traza.txt").c_str());
  TrazaTexto("propia");
  EXPECT_NE(Contenido("comun/traza.txt").find("propia\r\n"), std::string::npos);
  fs::remove(comun / "traza.txt");
  ASSERT_TRUE(planta(comun / "traza.txt"));
  TrazaTexto("tampoco");
  EXPECT_EQ(Contenido("victima.txt"), "intacto");
  EXPECT_TRUE(fs::is_symlink(comun / "traza.txt"));
  ActivaTraza(false, "");
}

TEST_F(Traza, SizeLevelsOfTheConfiguration) {
  struct Caso {
    int nivel;
    uint32_t tam;
  };
  const Caso casos[] = {{0, 0x100000}, {1, 0x100000}, {2, 0x200000}, {9, 0x900000}, {10, 0xA00000}, {25, 0xA00000}};
  for (const Caso& c : casos) {
    ObtenTraceMaker()->Configura("otra.txt", c.nivel, 0, false);
    EXPECT_EQ(ObtenTraceMaker()->TamMaximo(), c.tam) << c.nivel;
  }
  EXPECT_EQ(ObtenTraceMaker()->Fichero(), "otra.txt");
  EXPECT_EQ(ObtenTraceMaker()->ModoVentana(), 0);
}

TEST_F(Traza, FramesAreDumpedAsLowerCaseHexOnOneLine) {
  Activa();
  const uint8_t trama[] = {0x68, 0x01, 0x16};
  TrazaTX(false, trama, 3);
  TrazaTX(true, trama, 3);
  TrazaRX(trama, 3);
  TrazaHex(false, trama, 2, "ASDU=");
  EXPECT_EQ(Contenido(), "TX=68 01 16 \r\nTX=*\r\nRX=68 01 16 ASDU=68 01 \r\n");
}

TEST_F(Traza, LinesOfEveryWriter) {
  Activa();
  TrazaPrintf("%s", "100% de %s y %d");  // traced text is never a format
  TrazaPrintfSinSalto("a");
  TrazaFinLinea();
  TrazaAsterisco();
  TrazaFallo("abrir", "x.cpp", 4);
  TrazaComms("conectado");
  TrazaPrintfHora("t%d", 1);
  EXPECT_TRUE(Coincide(Contenido(), "100% de %s y %d\r\na\r\n*\r\nFalla abrir, f=x.cpp, l=4\r\n" + kMarca +
                                        "conectado\r\ns=\\d+, ms=\\d+ @@@t1\r\n"));
}

TEST_F(Traza, NothingIsFormattedOrWrittenWhileOff) {
  ObtenTraceMaker()->Configura("_TraceLog.txt", 10, 0, false);
  TrazaPrintf("x");
  TrazaComms("y");
  const uint8_t b[] = {1};
  TrazaTX(false, b, 1);
  EXPECT_FALSE(fs::exists(dir() / "_TraceLog.txt"));
}

TEST_F(Traza, UserResetLeavesOnlyTheNameEvenWhenOff) {
  Activa();
  TrazaPrintf("antes");
  ActivaTraza(false, "traza.txt");
  BorraFicheroTraza();
  EXPECT_EQ(Contenido(), "traza.txt user reset\r\n");
}

TEST_F(Traza, CrashCopyReportsAndCopies) {
  Activa();
  TrazaPrintf("linea");
  EXPECT_TRUE(CopiaTrazaCrash((dir() / "copia.txt").c_str(), 123, 0xC0000005));
  std::string copia = prueba::LeeFichero(dir() / "copia.txt");
  EXPECT_EQ(copia, Contenido());
  EXPECT_NE(copia.find("DUMPING 123 byes for sending in CRASHDUMP_aammdd_hhmmss_vvv!, ExceptionCode=c0000005"),
            std::string::npos);
}

TEST_F(Traza, FileContentsAreCopiedLineByLine) {
  Activa();
  prueba::EscribeFichero(dir() / "otro.txt", "uno\ndos\n");
  TrazaFichero((dir() / "otro.txt").c_str());
  EXPECT_EQ(Contenido(), "uno\ndos\n");
  TrazaFichero((dir() / "no-existe.txt").c_str());
  EXPECT_EQ(host().boxes().size(), 2u);  // the system text and the position
}

TEST_F(Traza, DevicePasswordsNeverReachTheFile) {
  Activa();
  TrazaPrintf("Linea de comandos: -app cli -U ana -PWS s3creto -IP 10.0.0.1");
  TrazaTexto("-pws \"dos palabras\" -CMD GETMEAS");
  TrazaTexto("-PWSX no es la clave");
  FijaDetectorTramaClave([](const uint8_t* d, int n) { return n > 6 && d[6] == 116; });
  const uint8_t clave[] = {0x68, 0x0B, 0x0B, 0x68, 0x73, 0x01, 116, 0x01, 0x31, 0x32, 0x33};
  const uint8_t otra[] = {0x68, 0x0B, 0x0B, 0x68, 0x73, 0x01, 5, 0x01};
  TrazaTX(false, clave, sizeof clave);
  TrazaRX(otra, sizeof otra);
  FijaDetectorTramaClave(nullptr);
  std::string traza = Contenido();
  EXPECT_EQ(traza.find("s3creto"), std::string::npos);
  EXPECT_EQ(traza.find("dos palabras"), std::string::npos);
  EXPECT_NE(traza.find("-U ana -PWS **** -IP 10.0.0.1"), std::string::npos);
  EXPECT_NE(traza.find("-pws **** -CMD GETMEAS"), std::string::npos);
  EXPECT_NE(traza.find("-PWSX no es la clave"), std::string::npos);
  EXPECT_NE(traza.find("TX=*\r\n"), std::string::npos);
  EXPECT_NE(traza.find("RX=68 0b 0b 68 73 01 05 01 "), std::string::npos);
}

// Every way a device password can be written after its switch, in one text
// or in the next one, and words that only look like the switch.
TEST_F(Traza, DevicePasswordsInEveryFormAreHidden) {
  struct Caso {
    std::vector<std::string> textos;  // traced in turn
    std::string esperado;
  };
  const Caso casos[] = {
      {{"-pws=s3creto -cmd x"}, "-pws=**** -cmd x"},
      {{"-PwS:s3creto"}, "-PwS:****"},
      {{"-pws = 's3creto dos' fin"}, "-pws = **** fin"},
      {{"args=(\"-pws\",s3creto)"}, "args=(\"-pws\",****"},
      {{"\"-pws\" \"s3creto dos\" -cmd"}, "\"-pws\" **** -cmd"},
      {{"argv[3]=-PWS=s3creto"}, "argv[3]=-PWS=****"},
      {{"--pws s3creto"}, "--pws ****"},
      // A comma after the switch, as lists of arguments print them.
      {{"-PWS, s3creto"}, "-PWS, ****"},
      {{"[-pws,s3creto -cmd x"}, "[-pws,**** -cmd x"},
      {{"-pws\r\ns3creto\r\n"}, "-pws\r\n****\r\n"},
      {{"argumento: -pws", "s3creto"}, "argumento: -pws\r\n****\r\n"},
      {{"-PWS=", "s3creto", "siguiente"}, "-PWS=\r\n****\r\nsiguiente\r\n"},
      {{"x-pws no", "-PWSX no", "-pwsno"}, "x-pws no\r\n-PWSX no\r\n-pwsno\r\n"},
      // A value with blanks: quoted, or whose quotes were lost when the
      // arguments were joined (then it runs to the next switch or line end).
      {{"-PWS \"S3cr3t PWd\" -CMD x"}, "-PWS **** -CMD x"},
      {{"-PWS 'S3cr3t PWd"}, "-PWS ****"},
      {{"m_lpCmdLine=-app cli -pws S3cr3t PWd"}, "m_lpCmdLine=-app cli -pws ****"},
      {{"-PWS S3cr3t PWd -CMD x"}, "-PWS **** -CMD x"},
      {{"-Pws=S3cr3t PWd\r\nsiguiente"}, "-Pws=****\r\nsiguiente"},
      {{"-pWs:S3cr3t  PWd\t-IP 10.0.0.1"}, "-pWs:****\t-IP 10.0.0.1"},
      {{"__argv[3]=-PWS", "__argv[4]=S3cr3t PWd"}, "__argv[3]=-PWS\r\n****\r\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.esperado);
    Activa();
    for (const auto& texto : caso.textos) TrazaTexto(texto.c_str());
    EXPECT_EQ(Contenido(), caso.esperado + (caso.textos.size() == 1 ? "\r\n" : ""));
    ActivaTraza(false, "");
  }

  // A file copied into the trace, one argument per line.
  Activa();
  prueba::EscribeFichero(dir() / "params.txt", "Setara\n-Pws\ns3creto\n0x0c0a\n");
  TrazaFichero((dir() / "params.txt").c_str());
  EXPECT_EQ(Contenido(), "Setara\n-Pws\n****\n0x0c0a\n");
}

TEST_F(Traza, WritersOnSeveralThreadsNeverInterleave) {
  Activa();
  constexpr int kHilos = 4;
  constexpr int kLineas = 200;
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h) {
    hilos.emplace_back([h] {
      for (int i = 0; i < kLineas; ++i) TrazaPrintf("hilo %d linea %03d ----------------------------------", h, i);
    });
  }
  for (auto& t : hilos) t.join();
  std::string contenido = Contenido();
  std::string linea = "hilo \\d linea \\d\\d\\d ";
  linea.append(34, '-').append("\r\n");
  std::string todas;
  for (int i = 0; i < kHilos * kLineas; ++i) todas += linea;
  EXPECT_TRUE(Coincide(contenido, todas));
  EXPECT_EQ(contenido.size(), static_cast<std::size_t>(kHilos * kLineas) * 53);
}

TEST_F(Traza, ScopeLevelReportsUnbalancedExit) {
  TRAZA_AMBITO a;
  TrazaEntra(&a, "Funcion");
  EXPECT_STREQ(a.funcion, "Funcion");
  TrazaSale(&a);
  EXPECT_TRUE(host().boxes().empty());
  TrazaSale(&a);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("nivel>=0"), std::string::npos);
  TrazaEntra(&a, "x");  // back to zero
}

TEST_F(Traza, WindowMessageAndHookNames) {
  EXPECT_STREQ(NombreMensajeVentana(0x0111), "WM_COMMAND");
  EXPECT_STREQ(NombreMensajeVentana(0x0400), "WM_USER");
  EXPECT_STREQ(NombreMensajeVentana(0x0000), "WM_NULL");
  EXPECT_STREQ(NombreMensajeVentana(0x03FF), "<<     3FF>>");
  EXPECT_STREQ(NombreMensajeVentana(0x0484), "FR<<     484>>");
  EXPECT_STREQ(NombreCodigoHook(3), "HC_NOREM");
  EXPECT_STREQ(NombreCodigoHook(9), "FR(C_H)<<       9>>");
}

// The table names 417 of the numbers 0 to 1024, each name once; every other
// number below 1025 reads as the bare number.
TEST_F(Traza, WindowMessageTableNamesFourHundredSeventeen) {
  std::set<std::string> nombres;
  int con_nombre = 0;
  for (unsigned m = 0; m <= 0x400; ++m) {
    const std::string n = NombreMensajeVentana(m);
    if (n.rfind("<<", 0) == 0) {
      char esperado[32];
      std::snprintf(esperado, sizeof esperado, "<<%8X>>", m);
      EXPECT_EQ(n, esperado);
      continue;
    }
    ++con_nombre;
    EXPECT_TRUE(nombres.insert(n).second) << n << " twice";
    EXPECT_TRUE(n.find('_') != std::string::npos) << n;
  }
  EXPECT_EQ(con_nombre, 417);
  // One of each family, the ends of the ranges included.
  const std::pair<unsigned, const char*> filas[] = {
      {0x00B0, "EM_GETSEL"},          {0x00D9, "EM_GETIMESTATUS"},       {0x00E0, "SBM_SETPOS"},
      {0x00EB, "SBM_GETSCROLLBARINFO"}, {0x00F8, "BM_SETDONTCLICK"},     {0x0164, "CB_GETCOMBOBOXINFO"},
      {0x01B2, "LB_GETLISTBOXINFO"},  {0x0219, "WM_DEVICECHANGE"},       {0x0240, "WM_TOUCH"},
      {0x024F, "WM_POINTERHWHEEL"},   {0x02C0, "WM_TABLET_FIRST"},       {0x02E0, "WM_DPICHANGED"},
      {0x033F, "WM_GETTITLEBARINFOEX"}, {0x036F, "WM_QUERY3DCONTROLS"},  {0x037B, "WM_QUEUE_SENTINEL"},
      {0x03E8, "WM_DDE_EXECUTE"},
  };
  for (const auto& [numero, nombre] : filas) EXPECT_STREQ(NombreMensajeVentana(numero), nombre) << numero;
}

TEST_F(Traza, WindowModeWithoutAWindowIsReported) {
  ObtenTraceMaker()->Configura("v.txt", 10, 1, true);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("m_htracer != false"), std::string::npos);

  struct Ventana : VentanaTraza {
    std::string texto;
    int restaurada = 0;
    void Escribe(const std::string& t) override { texto += t; }
    void Restaura() override { ++restaurada; }
  } ventana;
  FijaFabricaVentanaTraza([&ventana](bool) { return &ventana; });
  ObtenTraceMaker()->Configura("v.txt", 10, 2, true);
  ActivaTraza(true, "v.txt");
  TrazaPrintf("al tracer");
  MuestraVentanaTraza();
  FijaFabricaVentanaTraza(nullptr);
  EXPECT_NE(ventana.texto.find("al tracer\r\n"), std::string::npos);
  EXPECT_EQ(ventana.restaurada, 1);
  DestruyeTraceMaker();
}

}  // namespace
