// The interactive start-up of the program up to its login window, with 300
// device profiles and 300 configurations in the user's folders: options,
// configuration, trace, folders, INI, main frame, translator, menus, the
// start-up scans and the users file, until the login asks for a user. Warm:
// the profile and configuration caches were written by an earlier start
// (and the system's file cache holds the files). Our goal: under 1 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/aplicacion.h"
#include "widgets/controles.h"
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
  Maquina() {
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
    for (int i = 0; i < kPerfiles; ++i) {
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

void BM_ArranqueHastaLogin300Perfiles(benchmark::State& state) {
  Aplicacion();
  static Maquina maquina;
  if (!maquina.Lista()) {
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
  state.counters["perfiles"] = kPerfiles;
  state.counters["s_login"] = segundos;
}
BENCHMARK(BM_ArranqueHastaLogin300Perfiles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
