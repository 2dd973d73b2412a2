// Crash capture: a child process installs the handlers and faults; its report
// program is a stand-in that writes the base name it was given and exits.

#include "core/ExceptionAttacher.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <new>
#include <algorithm>
#include <cctype>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/TraceMaker.h"
#include "platform/text_encoding.h"
#include "platform/thread_start.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::DirectorioTemporal;

std::vector<std::string> Nombres(const fs::path& carpeta) {
  std::vector<std::string> nombres;
  if (!fs::exists(carpeta)) return nombres;
  for (const auto& e : fs::directory_iterator(carpeta)) nombres.push_back(e.path().filename().string());
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

class CapturaFallosTest : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    fs::create_directory(crash_);
    prueba::EscribeFichero(informe_, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + registro_.string() + "'\n");
    ::chmod(informe_.c_str(), 0755);
    datos_.carpeta = crash_.string() + "/";
    datos_.version = 214;
    datos_.traza = traza_.string();
    datos_.programa_informe = informe_.string();
    datos_.ejecutable = "/usr/bin/Setara";
  }

  // The child's end: its terminating signal, or 0 when it exited.
  int HijoQueFalla(const std::function<void()>& falla) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      InstalaFiltroExcepciones();
      ActivaTraza(true, traza_.c_str());
      TrazaPrintf("antes del fallo");
      PreparaCapturaFallo(datos_);
      falla();
      ::_exit(0);
    }
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return WIFSIGNALED(estado) ? WTERMSIG(estado) : 0;
  }

  // The report in crash_, whose path the report program was given as
  // carpeta (the crash folder's by default).
  void CompruebaInforme(const char* senal, const char* codigo, std::string carpeta = {}) {
    if (carpeta.empty()) carpeta = datos_.carpeta;
    std::vector<std::string> nombres = Nombres(crash_);
    ASSERT_EQ(nombres.size(), 2u);
    // CRASHMELTRIX_yymmdd_HHMMSS_214.DMP
    const std::string base = nombres[0].substr(0, nombres[0].size() - 4);
    ASSERT_EQ(nombres[0].size(), 34u) << nombres[0];
    for (std::size_t i : {13u, 14u, 15u, 16u, 17u, 18u, 20u, 21u, 22u, 23u, 24u, 25u}) {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(nombres[0][i]))) << nombres[0];
    }
    EXPECT_EQ(nombres[0].substr(0, 13), "CRASHMELTRIX_");
    EXPECT_EQ(nombres[0].substr(19, 1) + nombres[0].substr(26), "__214.DMP");
    EXPECT_EQ(nombres[1], base + ".TXT");
    // The report program ran once, given the full base name.
    EXPECT_EQ(prueba::LeeFichero(registro_), carpeta + base + "\n");

    const std::string volcado = prueba::LeeFichero(crash_ / (base + ".DMP"));
    EXPECT_NE(volcado.find(senal), std::string::npos) << volcado;
    EXPECT_NE(volcado.find("Backtrace:\n"), std::string::npos);
    EXPECT_NE(volcado.find("Thread: "), std::string::npos);
    const std::string copia = prueba::LeeFichero(crash_ / (base + ".TXT"));
    EXPECT_NE(copia.find("antes del fallo"), std::string::npos);
    // Tracing was on: the copy ends with the line that announces it.
    const std::string final_dumping =
        std::string("DUMPING 512000 byes for sending in CRASHDUMP_aammdd_hhmmss_vvv!, ExceptionCode=") + codigo +
        "\r\n";
    EXPECT_TRUE(copia.ends_with(final_dumping)) << copia;
  }

  DirectorioTemporal otra_;
  fs::path crash_ = dir() / "crash";
  fs::path traza_ = dir() / "traza.txt";
  fs::path informe_ = otra_ / "informe";
  fs::path registro_ = otra_ / "registro";
  DatosCapturaFallo datos_;
};

void EscribeEnPaginaProhibida() {
  void* p = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(p) = 1;
}

TEST_F(CapturaFallosTest, AFaultLeavesDumpAndTraceCopyAndRunsTheReportProgram) {
  EXPECT_EQ(HijoQueFalla(EscribeEnPaginaProhibida), SIGSEGV);
  CompruebaInforme("Signal: 11 (SIGSEGV)", "b");
}

TEST_F(CapturaFallosTest, AnUncaughtExceptionEndsByAbortWithItsReport) {
  EXPECT_EQ(HijoQueFalla([] {
              std::thread hilo([] { throw std::runtime_error("sin capturar"); });
              hilo.join();
            }),
            SIGABRT);
  CompruebaInforme("Signal: 6 (SIGABRT)", "6");
}

// Deep enough for any stack; the limit only keeps the compiler from seeing
// an endless recursion.
volatile int g_limite_recursion = 1 << 30;

int Desborda(int n) {
  volatile char bloque[4096];
  bloque[0] = static_cast<char>(n);
  if (n >= g_limite_recursion) return bloque[0];
  return Desborda(n + 1) + bloque[0];
}

// A thread of the program overflows its stack: the handler still finds a
// stack to run on, and the report is written as for the main thread.
TEST_F(CapturaFallosTest, AStackOverflowInAnotherThreadLeavesItsReport) {
  EXPECT_EQ(HijoQueFalla([] {
              std::thread hilo = platform::StartThread([] { Desborda(0); });
              hilo.join();
            }),
            SIGSEGV);
  CompruebaInforme("Signal: 11 (SIGSEGV)", "b");
}

TEST_F(CapturaFallosTest, AnUnwritableCrashFolderLeavesNothingAndRunsNoReport) {
  // A file stands where a folder of the path should be: nothing can be made.
  prueba::EscribeFichero(dir() / "no", "");
  datos_.carpeta = (dir() / "no" / "existe").string() + "/";
  EXPECT_EQ(HijoQueFalla(EscribeEnPaginaProhibida), SIGSEGV);
  EXPECT_FALSE(fs::exists(registro_));
  EXPECT_TRUE(fs::is_regular_file(dir() / "no"));
  EXPECT_EQ(Nombres(crash_), std::vector<std::string>{});
}

// A crash early in the start, before the program made its folders, finds
// the crash folder missing: it is made, with those above it.
TEST_F(CapturaFallosTest, AMissingCrashFolderIsMadeForTheReport) {
  fs::remove(crash_);
  crash_ = dir() / "hogar" / "crash";
  datos_.carpeta = crash_.string() + "/";
  EXPECT_EQ(HijoQueFalla(EscribeEnPaginaProhibida), SIGSEGV);
  CompruebaInforme("Signal: 11 (SIGSEGV)", "b");
}

// A crash folder the system does not take (a part of its path longer than
// a name may be, or the whole of it longer than a path may be) leaves the
// report in the other folder, made the user's alone with the folder above
// it, and the report program is given that base name. A path too long is
// never cut to fit: nothing is made of a part of it.
TEST_F(CapturaFallosTest, ACrashFolderTheSystemDoesNotTakeLeavesTheReportInTheOtherFolder) {
  const fs::path privada = dir() / "privada";
  const fs::path otra = privada / "crash";
  std::string profunda = dir().string();
  while (profunda.size() < 5000) profunda += "/" + std::string(200, 'p');
  const std::string carpetas[] = {(dir() / std::string(300, 'n') / "crash").string() + "/", profunda + "/crash/"};
  for (const std::string& carpeta : carpetas) {
    SCOPED_TRACE(carpeta.size());
    fs::remove_all(privada);
    fs::remove(registro_);
    crash_ = otra;
    datos_.carpeta = carpeta;
    datos_.carpeta_alternativa = otra.string() + "/";
    EXPECT_EQ(HijoQueFalla(EscribeEnPaginaProhibida), SIGSEGV);
    CompruebaInforme("Signal: 11 (SIGSEGV)", "b", datos_.carpeta_alternativa);
    for (const fs::path& f : {privada, otra}) {
      EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_all) << f;
    }
    EXPECT_FALSE(fs::exists(dir() / std::string(200, 'p')));
  }
}

// The other folder is used only when it is the user's alone: one that
// stands open to others, or is someone else's, is left as it is, with
// nothing written in it.
TEST_F(CapturaFallosTest, AnOtherFolderOpenToOthersIsNotUsed) {
  const fs::path privada = dir() / "privada";
  fs::create_directories(privada / "crash");
  for (const fs::path& abierta : {privada, privada / "crash"}) {
    SCOPED_TRACE(abierta);
    fs::permissions(privada, fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(privada / "crash", fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(abierta, fs::perms::all, fs::perm_options::replace);
    datos_.carpeta = (dir() / std::string(300, 'n')).string() + "/";
    datos_.carpeta_alternativa = (privada / "crash").string() + "/";
    EXPECT_EQ(HijoQueFalla(EscribeEnPaginaProhibida), SIGSEGV);
    EXPECT_EQ(Nombres(privada / "crash"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(registro_));
    EXPECT_EQ(fs::status(abierta).permissions() & fs::perms::all, fs::perms::all);
  }
  // Another user's, where this user may give it away.
  fs::permissions(privada, fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(privada / "crash", fs::perms::owner_all, fs::perm_options::replace);
  if (::chown((privada / "crash").c_str(), ::getuid() + 1, static_cast<gid_t>(-1)) != 0) return;
  EXPECT_EQ(HijoQueFalla(EscribeEnPaginaProhibida), SIGSEGV);
  EXPECT_FALSE(fs::exists(registro_));
  struct stat datos {};
  ASSERT_EQ(::stat((privada / "crash").c_str(), &datos), 0);
  EXPECT_EQ(datos.st_uid, ::getuid() + 1);
  EXPECT_EQ(Nombres(privada / "crash"), std::vector<std::string>{});
}

// A crash folder with no room left keeps nothing of the report: the report
// goes whole to the other folder.
TEST_F(CapturaFallosTest, AFullCrashFolderLeavesTheReportInTheOtherFolder) {
  prueba::CarpetaLlena llena(crash_);
  if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
  const fs::path otra = dir() / "privada" / "crash";
  datos_.carpeta_alternativa = otra.string() + "/";
  EXPECT_EQ(HijoQueFalla(EscribeEnPaginaProhibida), SIGSEGV);
  EXPECT_EQ(Nombres(crash_), std::vector<std::string>{".relleno"});
  crash_ = otra;
  CompruebaInforme("Signal: 11 (SIGSEGV)", "b", datos_.carpeta_alternativa);
}

// A batch run's crash leaves a line where the run's lines go: naming the
// dump, in Windows-1252 ended by CR LF in the result, in UTF-8 on standard
// error; and, when no folder took the report, saying there is none.
TEST_F(CapturaFallosTest, ABatchRunGetsALineNamingTheReport) {
  crash_ = dir() / "informes_\u00f1";
  fs::create_directory(crash_);
  datos_.carpeta = crash_.string() + "/";
  prueba::EscribeFichero(dir() / "no", "");
  const fs::path resultado = dir() / "resultado.txt";
  struct Caso {
    const char* nombre;
    bool cp1252;
    bool informe;  // a folder takes the report
  };
  const Caso casos[] = {{"result", true, true}, {"standard error", false, true}, {"no report", true, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const std::string& nombre : Nombres(crash_)) fs::remove(crash_ / nombre);
    fs::remove(resultado);
    datos_.carpeta = c.informe ? crash_.string() + "/" : (dir() / "no" / "existe").string() + "/";
    EXPECT_EQ(HijoQueFalla([&] {
                FijaResultadoFallo(::open(resultado.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600), c.cp1252);
                EscribeEnPaginaProhibida();
              }),
              SIGSEGV);
    std::string esperada = "El programa fall\u00f3 y no pudo dejar su informe";
    if (c.informe) {
      const std::vector<std::string> nombres = Nombres(crash_);
      ASSERT_EQ(nombres.size(), 2u);
      esperada = "El programa fall\u00f3: su informe es " + (crash_ / nombres[0]).string();
    }
    EXPECT_EQ(prueba::LeeFichero(resultado),
              c.cp1252 ? platform::Utf8ToCp1252(esperada) + "\r\n" : esperada + "\n");
  }
}

// Reports are named by the second: two crashes of the same second, and one
// whose names an earlier report already has, each leave a report of their
// own under a name none of the others has, and the line of each names the
// dump that holds that crash (its process). No report is opened over
// another: those already there keep their bytes.
TEST_F(CapturaFallosTest, CrashesOfOneSecondEachLeaveTheirOwnReport) {
  // The names of this second and the next ones are already taken, as by
  // the report of another crash.
  std::time_t ahora = std::time(nullptr);
  std::tm local{};
  localtime_r(&ahora, &local);
  std::vector<std::string> tomados;
  for (int s = 0; s < 5; ++s) {
    char base[512];
    NombreBaseFallo(base, sizeof base, datos_.carpeta.c_str(), static_cast<long long>(ahora) + local.tm_gmtoff + s,
                    datos_.version);
    for (const char* extension : {".DMP", ".TXT"}) {
      prueba::EscribeFichero(std::string(base) + extension, "otro informe");
      tomados.push_back(std::string(base) + extension);
    }
  }
  // Two processes crash together, each with its own result.
  int tubo[2];
  ASSERT_EQ(::pipe(tubo), 0);
  std::fflush(nullptr);
  pid_t pids[2] = {-1, -1};
  for (int i = 0; i < 2; ++i) {
    pids[i] = ::fork();
    if (pids[i] == 0) {
      ::close(tubo[1]);
      InstalaFiltroExcepciones();
      ActivaTraza(true, traza_.c_str());
      PreparaCapturaFallo(datos_);
      const std::string resultado = (dir() / ("resultado" + std::to_string(i))).string();
      FijaResultadoFallo(::open(resultado.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600), false);
      char c;
      while (::read(tubo[0], &c, 1) < 0 && errno == EINTR) {
      }
      EscribeEnPaginaProhibida();
      ::_exit(0);
    }
  }
  ::close(tubo[0]);
  ::close(tubo[1]);  // both start at once
  for (const pid_t pid : pids) {
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGSEGV) << estado;
  }
  for (const std::string& tomado : tomados) EXPECT_EQ(prueba::LeeFichero(tomado), "otro informe") << tomado;
  const std::string antes = "El programa fall\u00f3: su informe es ";
  std::vector<std::string> dumps;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    std::string linea = prueba::LeeFichero(dir() / ("resultado" + std::to_string(i)));
    ASSERT_EQ(linea.rfind(antes, 0), 0u) << linea;
    ASSERT_TRUE(linea.ends_with(".DMP\n")) << linea;
    const std::string dmp = linea.substr(antes.size(), linea.size() - antes.size() - 1);
    EXPECT_NE(prueba::LeeFichero(dmp).find("\nProcess: " + std::to_string(pids[i]) + "\n"), std::string::npos)
        << dmp;
    const std::string txt = dmp.substr(0, dmp.size() - 4) + ".TXT";
    EXPECT_TRUE(fs::is_regular_file(txt)) << txt;
    dumps.push_back(dmp);
  }
  EXPECT_NE(dumps[0], dumps[1]);
  EXPECT_EQ(Nombres(crash_).size(), tomados.size() + 4);
}

// A result on a FIFO whose reader has gone takes no line, but the crash
// still ends with its report and by its own signal, not by SIGPIPE.
TEST_F(CapturaFallosTest, ABatchRunWhoseResultReaderHasGoneStillGetsItsReport) {
  const fs::path tubo = dir() / "resultado";
  ASSERT_EQ(::mkfifo(tubo.c_str(), 0600), 0);
  EXPECT_EQ(HijoQueFalla([&] {
              // Open without waiting: a reader for the moment of the open only.
              const int lector = ::open(tubo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
              const int escritor = ::open(tubo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              ::close(lector);
              if (lector < 0 || escritor < 0) ::_exit(3);
              FijaResultadoFallo(escritor, false);
              EscribeEnPaginaProhibida();
            }),
            SIGSEGV);
  CompruebaInforme("Signal: 11 (SIGSEGV)", "b");
}

// The program's other folder: its own in the system's temporary folder.
TEST(CarpetaFalloSistema, IsTheUsersOwnInTheTemporaryFolder) {
  const std::string propia = "/setara-" + std::to_string(::getuid()) + "/crash/";
  const struct {
    const char* tmpdir;  // null: not set
    std::string esperada;
  } casos[] = {{nullptr, "/tmp" + propia},
               {"/var/tmp", "/var/tmp" + propia},
               {"/var/tmp//", "/var/tmp" + propia},
               {"relativa", "/tmp" + propia},
               {"", "/tmp" + propia}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tmpdir != nullptr ? c.tmpdir : "(unset)");
    prueba::VariableEntorno tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(CarpetaFalloSistema(), c.esperada);
  }
}

TEST_F(CapturaFallosTest, ASecondEntryWritesNothing) {
  EXPECT_EQ(HijoQueFalla([this] {
              bool primera = TrataFallo(SIGSEGV, nullptr, nullptr);
              for (const auto& e : fs::directory_iterator(crash_)) fs::remove(e.path());
              bool segunda = TrataFallo(SIGSEGV, nullptr, nullptr);
              ::_exit(primera && !segunda ? 0 : 1);
            }),
            0);
  EXPECT_EQ(Nombres(crash_), std::vector<std::string>{});
  const std::string registro = prueba::LeeFichero(registro_);
  EXPECT_EQ(std::count(registro.begin(), registro.end(), '\n'), 1);
}

// Seconds since 1970 of a local date and time, as the handler counts them.
long long Segundos(int anio, int mes, int dia, int h, int m, int s) {
  std::tm t{};
  t.tm_year = anio - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = dia;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return static_cast<long long>(timegm(&t));
}

TEST(NombreBaseFallo, DateTimeAndVersionDigits) {
  struct Caso {
    long long segundos;
    int version;
    const char* esperado;
  } casos[] = {
      {Segundos(2026, 12, 11, 14, 3, 12), 214, "/c/CRASHMELTRIX_261211_140312_214"},
      {Segundos(2026, 12, 11, 14, 3, 12), 345, "/c/CRASHMELTRIX_261211_140312_345"},  // version 2.145
      {Segundos(2000, 2, 29, 0, 0, 0), 0, "/c/CRASHMELTRIX_000229_000000_0"},
      {Segundos(1999, 12, 31, 23, 59, 59), 1203, "/c/CRASHMELTRIX_991231_235959_1203"},
      {Segundos(2101, 3, 1, 9, 5, 7), 100, "/c/CRASHMELTRIX_010301_090507_100"},
  };
  for (const Caso& c : casos) {
    char base[260];
    NombreBaseFallo(base, sizeof base, "/c/", c.segundos, c.version);
    EXPECT_STREQ(base, c.esperado);
  }
  // A later report of the same second: its number after the version.
  char base[260];
  NombreBaseFallo(base, sizeof base, "/c/", Segundos(2026, 12, 11, 14, 3, 12), 214, 2);
  EXPECT_STREQ(base, "/c/CRASHMELTRIX_261211_140312_214_2");
  NombreBaseFallo(base, sizeof base, "/c/", Segundos(2026, 12, 11, 14, 3, 12), 214, kMaxInformesPorSegundo);
  EXPECT_STREQ(base, "/c/CRASHMELTRIX_261211_140312_214_99");
  char corto[8];
  NombreBaseFallo(corto, sizeof corto, "/c/", 0, 1);
  EXPECT_STREQ(corto, "/c/CRAS");
}

TEST(TitularFallo, TranslationMayPlaceTheSecondSentenceOnce) {
  const std::string fuente = "Setara ha detectado un problema y debe cerrarse.";
  struct Caso {
    const char* traducido;
    std::string esperado;
  } casos[] = {
      {"Setara ha detectado un problema y debe cerrarse.", fuente},
      {"Setara must close. %s", "Setara must close. Sorry."},
      {"100%% sure. %s", "100% sure. Sorry."},
      {"%s %s", fuente},
      {"Setara must close %d", fuente},
      {"Setara must close %", fuente},
  };
  for (const Caso& c : casos) EXPECT_EQ(TitularFallo(c.traducido, fuente, "Sorry."), c.esperado) << c.traducido;
}

TEST_F(CapturaFallosTest, FailedAllocationIsReportedAndThrows) {
  EXPECT_THROW(ManejadorFalloMemoria(), std::bad_alloc);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("Manejador FalloMemoria!!"), std::string::npos);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
