// The settings-file commands of the batch mode as a user's script runs them:
// the built program started as a process ("-app cli"), GETFILESET writing
// the fileSet file of a large model and CHECKFILESET checking that file,
// from the start to the end of the process. The models are the large bench
// profile made by scripts/genera_perfiles.py --grande at two sizes, 5,280
// settings (48 functions of 105 settings in six tables and 4 groups of 60,
// as LPDF9900) and 19,950 (186 functions and 7 groups, about the 20,000 a
// profile's fileSet may list), each in a home of its own.
//
// Goal: the 20,000-setting model in at most 4.5 times the time of the
// 5,000-setting one, for each command (the "ajustes_por_s" counter of the
// large model at least 0.3 of the small one's; the start of the program is
// in both).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Modelo {
  const char* nombre;
  int funciones;
  int generales;
  int ajustes;
};

constexpr Modelo kModelos[] = {{"LPDF9905", 48, 4, 5280}, {"LPDF9920", 186, 7, 19950}};

std::string Lee(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct Proceso {
  int codigo = -1;
  double segundos = -1;
  std::string fallo;
};

// The program run to its end with those arguments, in the home, from its
// work folder (at most 10 minutes).
Proceso Ejecuta(const fs::path& home, const std::vector<std::string>& argumentos) {
  Proceso r;
  std::vector<std::string> entorno = {"PATH=/usr/bin:/bin",
                                      "HOME=" + home.string(),
                                      "SETARA_HOME=" + home.string(),
                                      "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                      "XDG_DATA_HOME=" + (home / ".local/share").string(),
                                      "XDG_CACHE_HOME=" + (home / ".cache").string(),
                                      "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                      "LANG=es_ES.UTF-8"};
  std::vector<std::string> args = {SETARA_PROGRAMA, "-app", "cli"};
  args.insert(args.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> env;
  for (std::string& e : entorno) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string trabajo = (home / "trabajo").string();
  posix_spawn_file_actions_t acciones;
  ::posix_spawn_file_actions_init(&acciones);
  ::posix_spawn_file_actions_addopen(&acciones, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&acciones, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addchdir_np(&acciones, trabajo.c_str());
  pid_t pid = -1;
  const auto inicio = std::chrono::steady_clock::now();
  const int e = ::posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), env.data());
  ::posix_spawn_file_actions_destroy(&acciones);
  if (e != 0) {
    r.fallo = std::string("the program did not start: ") + std::strerror(e);
    return r;
  }
  const auto limite = inicio + std::chrono::minutes(10);
  int estado = 0;
  for (;;) {
    const pid_t w = ::waitpid(pid, &estado, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) {
      r.fallo = std::string("waitpid: ") + std::strerror(errno);
      return r;
    }
    if (std::chrono::steady_clock::now() > limite) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &estado, 0);
      r.fallo = "the batch run did not end in 10 minutes";
      return r;
    }
    ::usleep(2000);
  }
  r.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  r.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  return r;
}

// A home with the program's data where a first run puts it, the two large
// models among its profiles and the fileSet file of each written once;
// removed at the end.
class Casa {
 public:
  Casa() {
    char plantilla[] = "/tmp/setara_lote_fileset_XXXXXX";
    if (::mkdtemp(plantilla) == nullptr) {
      fallo_ = "mkdtemp";
      return;
    }
    home_ = plantilla;
    std::error_code ec;
    const fs::path datos = SETARA_DIR_DATOS;
    const fs::path programa = home_ / ".local/share/ProgramData";
    fs::create_directories(programa, ec);
    fs::copy(datos / "programdata", programa, fs::copy_options::recursive, ec);
    fs::create_directories(home_ / "trabajo", ec);
    fs::create_directories(home_ / "run", ec);
    fs::permissions(home_ / "run", fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) {
      fallo_ = "the program's data could not be copied: " + ec.message();
      return;
    }
    const fs::path prp = programa / "Vantor/Setara-DataBase/PerfilesProcome";
    const fs::path script = fs::path(SETARA_DIR_DATOS).parent_path() / "scripts/genera_perfiles.py";
    for (const Modelo& m : kModelos) {
      const std::string orden = "python3 '" + script.string() + "' --grande " + m.nombre + " " +
                                std::to_string(m.funciones) + " " + std::to_string(m.generales) + " '" +
                                prp.string() + "' >/dev/null 2>&1";
      if (std::system(orden.c_str()) != 0 || !fs::exists(prp / (std::string(m.nombre) + ".prp"))) {
        fallo_ = "scripts/genera_perfiles.py --grande did not write " + std::string(m.nombre);
        return;
      }
    }
    // The first run copies what a first run copies and writes the caches;
    // then each model's file, which CHECKFILESET checks.
    for (const Modelo& m : kModelos) {
      const Proceso p = Ejecuta(home_, Get(m));
      if (!p.fallo.empty() || p.codigo != 0 || Resultado() != "[0] OK") {
        fallo_ = std::string("GETFILESET of ") + m.nombre + " failed: " + p.fallo + Resultado();
        return;
      }
      fs::copy_file(Fichero(m), Comprobado(m), fs::copy_options::overwrite_existing, ec);
    }
  }
  ~Casa() {
    std::error_code ec;
    if (!home_.empty()) fs::remove_all(home_, ec);
  }

  const std::string& Fallo() const { return fallo_; }
  const fs::path& Home() const { return home_; }

  fs::path Fichero(const Modelo& m) const { return home_ / "trabajo" / (std::string(m.nombre) + ".xml"); }
  fs::path Comprobado(const Modelo& m) const {
    return home_ / "trabajo" / (std::string(m.nombre) + "_comprobado.xml");
  }
  std::vector<std::string> Get(const Modelo& m) const {
    return {"-MODEL", m.nombre, "-CMD", "GETFILESET", "-FILEPATH", Fichero(m).string(), "-R", ResultadoPath()};
  }
  std::vector<std::string> Check(const Modelo& m) const {
    return {"-MODEL", m.nombre, "-CMD", "CHECKFILESET", "-FILEPATH", Comprobado(m).string(), "-R", ResultadoPath()};
  }
  std::string ResultadoPath() const { return (home_ / "trabajo/Resultado.txt").string(); }
  // The result file's text without its line ends.
  std::string Resultado() const {
    std::string t = Lee(ResultadoPath());
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '\r' || c == '\n'; }), t.end());
    return t;
  }

 private:
  fs::path home_;
  std::string fallo_;
};

const Casa& CasaLista() {
  static Casa casa;
  return casa;
}

template <bool kCheck>
void BM_LoteFileSet(benchmark::State& state) {
  const Casa& casa = CasaLista();
  if (!casa.Fallo().empty()) {
    state.SkipWithError(casa.Fallo().c_str());
    return;
  }
  const Modelo* modelo = std::find_if(std::begin(kModelos), std::end(kModelos),
                                      [&](const Modelo& m) { return m.ajustes == state.range(0); });
  if (modelo == std::end(kModelos)) {
    state.SkipWithError("no model of that size");
    return;
  }
  const Modelo& m = *modelo;
  std::vector<double> tiempos;
  for (auto _ : state) {
    std::error_code ec;
    fs::remove(casa.ResultadoPath(), ec);
    const Proceso p = Ejecuta(casa.Home(), kCheck ? casa.Check(m) : casa.Get(m));
    if (!p.fallo.empty() || p.codigo != 0 || casa.Resultado() != "[0] OK") {
      const std::string fallo = p.fallo.empty() ? "the command failed: " + casa.Resultado() : p.fallo;
      state.SkipWithError(fallo.c_str());
      return;
    }
    tiempos.push_back(p.segundos);
    state.SetIterationTime(p.segundos);
  }
  std::sort(tiempos.begin(), tiempos.end());
  const double mediana = tiempos[tiempos.size() / 2];
  state.counters["ajustes"] = m.ajustes;
  state.counters["mediana_ms"] = mediana * 1000.0;
  state.counters["ajustes_por_s"] = m.ajustes / mediana;
}

void BM_LoteGetFileSet(benchmark::State& state) { BM_LoteFileSet<false>(state); }
void BM_LoteCheckFileSet(benchmark::State& state) { BM_LoteFileSet<true>(state); }

BENCHMARK(BM_LoteGetFileSet)
    ->ArgName("ajustes")
    ->Arg(5280)
    ->Arg(19950)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoteCheckFileSet)
    ->ArgName("ajustes")
    ->Arg(5280)
    ->Arg(19950)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
