// The interactive start-up of the program up to its login window, with 300
// device profiles and 300 configurations in the user's folders: options,
// configuration, trace, folders, INI, main frame, translator, menus, the
// start-up scans and the users file, until the login asks for a user. Warm:
// the profile and configuration caches were written by an earlier start
// (and the system's file cache holds the files).
//
// BM_ArranqueHastaLogin300Perfiles runs the start inside this process (its
// QApplication made already, no first paint). BM_ProcesoHastaLogin300Perfiles
// times what the user waits for: the built program started as a process,
// from the start to the login window painted on the screen (the first
// flush of its backing store, which Qt's own "qt.widgets.painting" log
// tells), with libraries, the Qt application, the main window and its
// repaints in it. Arg: every core kept busy by the benchmark itself. Our
// goal: at most 0.5 s with every core busy. BM_ProcesoHastaLoginPerfiles
// times the same start with 300 to 10,000 profiles and as many
// configurations: what a profile adds to it (ms_perfil_mas, from the
// smallest size) stays the same at every size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/aplicacion.h"
#include "widgets/controles.h"
#include "bench/comms/carga_cpu.h"
#include "bench/qt/aplicacion_bench.h"
#include "core/clave_cadena.h"
#include "core/globales.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPerfiles = 300;

std::string Lee(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Sustituye(std::string texto, const std::string& de, const std::string& a) {
  for (std::size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + a.size())) {
    texto.replace(p, de.size(), a);
  }
  return texto;
}

// A user's machine after the first run: the program's data where the first
// run puts it, under a temporary SETARA_HOME, and the generated profiles in
// place of the samples; removed at the end.
class Maquina {
 public:
  explicit Maquina(int perfiles = kPerfiles) {
    char plantilla[] = "/tmp/setara_arranque_XXXXXX";
    if (::mkdtemp(plantilla) == nullptr) return;
    home_ = plantilla;
    ::setenv("SETARA_HOME", home_.c_str(), 1);
    const fs::path datos = SETARA_DIR_DATOS;
    const fs::path programa = fs::path(home_) / ".local/share/ProgramData";
    std::error_code ec;
    fs::create_directories(programa, ec);
    fs::copy(datos / "programdata", programa, fs::copy_options::recursive, ec);
    if (ec) return;
    const fs::path prp = programa / "Vantor/Setara-DataBase/PerfilesProcome";
    for (const auto& e : fs::directory_iterator(prp, ec)) {
      if (e.path().extension() == ".prp") fs::remove(e.path(), ec);
    }
    const fs::path cfgs = fs::path(home_) / "Documents/Vantor/Setara/configs";
    fs::create_directories(cfgs, ec);
    const std::string perfil = Lee(datos / "programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp");
    const std::string configuracion = Lee(datos / "configs/CFG_LPDF7200.cfp");
    if (perfil.empty() || configuracion.empty()) return;
    for (int i = 0; i < perfiles; ++i) {
      char modelo[16];
      std::snprintf(modelo, sizeof modelo, "GEN%05d", i);
      std::ofstream(prp / (std::string(modelo) + ".prp"), std::ios::binary) << Sustituye(perfil, "LPDF7200", modelo);
      std::ofstream(cfgs / ("CFG_" + std::string(modelo) + ".cfp"), std::ios::binary)
          << Sustituye(configuracion, "LPDF7200", modelo);
    }
    lista_ = true;
  }
  ~Maquina() {
    std::error_code ec;
    if (!home_.empty()) fs::remove_all(home_, ec);
  }
  bool Lista() const { return lista_; }

 private:
  std::string home_;
  bool lista_ = false;
};

// One start: seconds until the login window is up, or a negative number when
// it never came or a message box came first. The login is then cancelled,
// which ends the start. Each start begins with the registration tables
// empty, as a new process has them: the program scans its folders once per
// process.
double ArrancaHastaLogin() {
  for (CClaveCadena* tabla : {&TablaPerfiles(), &TablaConfiguraciones(), &TablaCpts(), &TablaCurvasUsuario()}) {
    tabla->Vacia();
  }
  const auto inicio = std::chrono::steady_clock::now();
  double segundos = -1;
  bool cajas = false;
  QTimer atento;
  atento.setInterval(1);
  QObject::connect(&atento, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr) return;
    if (ItemDialogo(w, 1028) != nullptr && ItemDialogo(w, 1029) != nullptr) {
      if (segundos < 0) segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    } else {
      cajas = true;
    }
    w->close();
  });
  atento.start();
  char programa[] = "Setara";
  char* argv[] = {programa, nullptr};
  CApp& app = ObtenAplicacion();
  const std::string aqui = fs::current_path().string();
  app.InitInstance(1, argv);
  atento.stop();
  app.ExitInstance(0);
  fs::current_path(aqui);
  return cajas ? -1 : segundos;
}

// The user's machine, made once for the run.
const Maquina& MaquinaLista() {
  static Maquina maquina;
  return maquina;
}

void BM_ArranqueHastaLogin300Perfiles(benchmark::State& state) {
  Aplicacion();
  if (!MaquinaLista().Lista()) {
    state.SkipWithError("no se pudo preparar la carpeta del programa");
    return;
  }
  // The first start copies the templates and writes the caches.
  static const bool globales = (ConstruyeGlobalesPrograma(), true);
  (void)globales;
  if (ArrancaHastaLogin() < 0) {
    state.SkipWithError("a message box came before the login window, or no login window");
    return;
  }
  double segundos = 0;
  for (auto _ : state) {
    segundos = ArrancaHastaLogin();
    if (segundos < 0) {
      state.SkipWithError("a message box came before the login window, or no login window");
      return;
    }
    state.SetIterationTime(segundos);
  }
  state.counters["s_login"] = segundos;
}
BENCHMARK(BM_ArranqueHastaLogin300Perfiles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

extern "C" char** environ;

struct ArranqueProceso {
  double segundos = -1;  // to the login window painted
  double cpu_ms = 0;     // the program's CPU until then
  std::string fallo;     // why there is no time
};

// Whether a line of Qt's painting log tells that a window was put on the
// screen: the first dialog of a start is the login (the in-process
// benchmark checks that it is), a message box is a fault.
enum class Pintada { Otra, Login, Caja };

Pintada LeePintada(const std::string& linea) {
  if (linea.find("Flushing QRegion") == std::string::npos) return Pintada::Otra;
  if (linea.find(" of QMessageBox(") != std::string::npos) return Pintada::Caja;
  if (linea.find(" of QDialog(") != std::string::npos) return Pintada::Login;
  return Pintada::Otra;
}

// One start of the program as a process, until its login window is painted
// (at most `plazo_s`); it is then ended at once: nothing it keeps was being
// written by then.
ArranqueProceso ArrancaProceso(int plazo_s = 30) {
  ArranqueProceso r;
  int tubo[2];
  if (::pipe2(tubo, O_CLOEXEC) != 0) {
    r.fallo = std::string("pipe: ") + std::strerror(errno);
    return r;
  }
  std::vector<std::string> entorno;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "QT_LOGGING_RULES=", 17) != 0) {
      entorno.emplace_back(*e);
    }
  }
  entorno.emplace_back("QT_QPA_PLATFORM=offscreen");
  entorno.emplace_back("QT_LOGGING_RULES=qt.widgets.painting=true");
  std::vector<char*> env;
  for (std::string& e : entorno) env.push_back(e.data());
  env.push_back(nullptr);
  char programa[] = SETARA_PROGRAMA;
  char* argv[] = {programa, nullptr};
  posix_spawn_file_actions_t acciones;
  ::posix_spawn_file_actions_init(&acciones);
  ::posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDERR_FILENO);
  ::posix_spawn_file_actions_addopen(&acciones, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const auto inicio = std::chrono::steady_clock::now();
  const int e = ::posix_spawn(&pid, programa, &acciones, nullptr, argv, env.data());
  ::posix_spawn_file_actions_destroy(&acciones);
  ::close(tubo[1]);
  if (e != 0) {
    ::close(tubo[0]);
    r.fallo = std::string("the program did not start: ") + std::strerror(e);
    return r;
  }
  const auto limite = inicio + std::chrono::seconds(plazo_s);
  std::string pendiente;
  char bytes[4096];
  while (r.segundos < 0 && r.fallo.empty()) {
    const auto ahora = std::chrono::steady_clock::now();
    if (ahora >= limite) {
      r.fallo = "no login window in " + std::to_string(plazo_s) + " s";
      break;
    }
    pollfd p{tubo[0], POLLIN, 0};
    const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(limite - ahora).count()) + 1;
    if (::poll(&p, 1, ms) < 0) {
      if (errno == EINTR) continue;
      r.fallo = std::string("poll: ") + std::strerror(errno);
      break;
    }
    const ssize_t n = ::read(tubo[0], bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      r.fallo = "the program ended before its login window";
      break;
    }
    pendiente.append(bytes, static_cast<std::size_t>(n));
    for (std::size_t fin; (fin = pendiente.find('\n')) != std::string::npos; pendiente.erase(0, fin + 1)) {
      const Pintada q = LeePintada(pendiente.substr(0, fin));
      if (q == Pintada::Login && r.segundos < 0) {
        r.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
      } else if (q == Pintada::Caja && r.segundos < 0) {
        r.fallo = "a message box came before the login window";
      }
      if (r.segundos >= 0 || !r.fallo.empty()) break;
    }
  }
  ::kill(pid, SIGKILL);
  int estado = 0;
  rusage uso{};
  while (::wait4(pid, &estado, 0, &uso) < 0 && errno == EINTR) {
  }
  ::close(tubo[0]);
  r.cpu_ms = (static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1000.0 +
              static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1000.0);
  return r;
}

void BM_ProcesoHastaLogin300Perfiles(benchmark::State& state) {
  if (!MaquinaLista().Lista()) {
    state.SkipWithError("no se pudo preparar la carpeta del programa");
    return;
  }
  // The first start copies what a first run copies and writes the caches.
  const ArranqueProceso primero = ArrancaProceso();
  if (!primero.fallo.empty()) {
    state.SkipWithError(primero.fallo.c_str());
    return;
  }
  const prueba::CargaCompleta carga(state.range(0) != 0);
  std::vector<double> tiempos;
  double cpu_ms = 0;
  for (auto _ : state) {
    const ArranqueProceso a = ArrancaProceso();
    if (!a.fallo.empty()) {
      state.SkipWithError(a.fallo.c_str());
      return;
    }
    tiempos.push_back(a.segundos);
    cpu_ms += a.cpu_ms;
    state.SetIterationTime(a.segundos);
  }
  std::sort(tiempos.begin(), tiempos.end());
  state.counters["mediana_ms"] = tiempos[tiempos.size() / 2] * 1000.0;
  state.counters["max_ms"] = tiempos.back() * 1000.0;
  state.counters["cpu_programa_ms"] = cpu_ms / static_cast<double>(tiempos.size());
  state.counters["carga"] = carga.Hilos();
}
BENCHMARK(BM_ProcesoHastaLogin300Perfiles)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Arg: profiles, and as many configurations, each size in a machine of its
// own. ms_perfil_mas: what each profile beyond the smallest size adds to the
// start (the median start against that of 300 profiles, measured in the same
// run); flat from one size to the next while the start is linear.
void BM_ProcesoHastaLoginPerfiles(benchmark::State& state) {
  constexpr int kMenor = 300;
  const int perfiles = static_cast<int>(state.range(0));
  const char* antes = std::getenv("SETARA_HOME");
  const std::string home_antes = antes != nullptr ? antes : "";
  static double menor_s = -1;
  std::string fallo;
  {
    const Maquina maquina(perfiles);
    if (!maquina.Lista()) {
      fallo = "no se pudo preparar la carpeta del programa";
    } else {
      std::vector<double> tiempos;
      double cpu_ms = 0;
      if (ArrancaProceso(300).fallo.empty()) {
        for (auto _ : state) {
          const ArranqueProceso a = ArrancaProceso();
          if (!a.fallo.empty()) {
            fallo = a.fallo;
            break;
          }
          tiempos.push_back(a.segundos);
          cpu_ms += a.cpu_ms;
          state.SetIterationTime(a.segundos);
        }
      } else {
        fallo = "the first start, which writes the caches, failed";
      }
      if (fallo.empty()) {
        std::sort(tiempos.begin(), tiempos.end());
        const double mediana = tiempos[tiempos.size() / 2];
        if (perfiles == kMenor) menor_s = mediana;
        state.counters["mediana_ms"] = mediana * 1000.0;
        state.counters["min_ms"] = tiempos.front() * 1000.0;
        state.counters["max_ms"] = tiempos.back() * 1000.0;
        state.counters["cpu_programa_ms"] = cpu_ms / static_cast<double>(tiempos.size());
        state.counters["ms_perfil"] = mediana * 1000.0 / perfiles;
        if (perfiles > kMenor && menor_s > 0) {
          state.counters["ms_perfil_mas"] = (mediana - menor_s) * 1000.0 / (perfiles - kMenor);
        }
      }
    }
  }
  if (antes != nullptr) {
    ::setenv("SETARA_HOME", home_antes.c_str(), 1);
  } else {
    ::unsetenv("SETARA_HOME");
  }
  if (!fallo.empty()) state.SkipWithError(fallo.c_str());
}
BENCHMARK(BM_ProcesoHastaLoginPerfiles)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1200)
    ->Arg(3000)
    ->Arg(10000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
