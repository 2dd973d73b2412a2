// The start-up scans of the profile and configuration folders: a cold start
// (no cache files) opens every profile and configuration, a warm start with
// unchanged files reads the two cache files and opens none of them. The
// folders are generated in a temporary folder from the sample profile and
// configuration of the LPDF7200, each copy with its own name and identity.
// BM_ArranqueConCachePerfiles keeps the warm start linear in the number of
// profiles and configurations, up to 10,000 of each: its files a second
// (items_per_second) stay flat from one size to the next.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/TarsyCfg.h"
#include "core/comunes_ficheros.h"
#include "core/globales.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/identificacion_perfil.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFicheros = 300;

std::string Lee(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Escribe(const fs::path& path, const std::string& texto) {
  std::ofstream(path, std::ios::binary) << texto;
}

std::string Sustituye(std::string texto, const std::string& de, const std::string& a) {
  for (std::size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + a.size())) {
    texto.replace(p, de.size(), a);
  }
  return texto;
}

// The program's folders under a temporary SETARA_HOME, with the generated
// profiles and configurations; removed at the end of the program.
class Instalacion {
 public:
  explicit Instalacion(int ficheros) : ficheros_(ficheros) {
    char plantilla[] = "/tmp/setara_bench_XXXXXX";
    if (::mkdtemp(plantilla) == nullptr) return;
    home_ = plantilla;
    ::setenv("SETARA_HOME", home_.c_str(), 1);
    cfg_ = std::make_unique<TarsyCfg>();
    FijaTarsyCfg(cfg_.get());
    cfg_->RestauraDirectorios();
    const fs::path prp = cfg_->GetPathPrp();
    const fs::path cfgs = cfg_->GetPathCfgs();
    fs::create_directories(prp);
    fs::create_directories(cfg_->GetPathTmp());
    fs::create_directories(cfg_->GetPathCrvs());
    const std::string datos = SETARA_DIR_DATOS;
    const std::string perfil = Lee(datos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp");
    const std::string configuracion = Lee(datos + "/configs/CFG_LPDF7200.cfp");
    if (perfil.empty() || configuracion.empty()) return;
    for (int i = 0; i < ficheros; ++i) {
      char modelo[16];
      std::snprintf(modelo, sizeof modelo, "GEN%05d", i);
      Escribe(prp / (std::string(modelo) + ".prp"), Sustituye(perfil, "LPDF7200", modelo));
      // Configurations ten to a subfolder, as a user sorts them by substation.
      const fs::path carpeta = cfgs / ("subestacion" + std::to_string(i / 10));
      fs::create_directories(carpeta);
      Escribe(carpeta / ("CFG_" + std::string(modelo) + ".cfp"), Sustituye(configuracion, "LPDF7200", modelo));
    }
    lista_ = true;
  }
  ~Instalacion() {
    FijaTarsyCfg(nullptr);
    cfg_.reset();
    FijaDirectorioTrabajo("");
    std::error_code ec;
    if (!home_.empty()) fs::remove_all(home_, ec);
  }

  bool Lista() const { return lista_; }
  const TarsyCfg& Cfg() const { return *cfg_; }
  int Ficheros() const { return ficheros_; }

 private:
  int ficheros_;
  std::string home_;
  std::unique_ptr<TarsyCfg> cfg_;
  bool lista_ = false;
};

// One installation at a time: the one asked for last, made when the number
// of files changes (the one before it removed first).
Instalacion& ObtenInstalacion(int ficheros = kFicheros) {
  static std::unique_ptr<Instalacion> instalacion;
  if (instalacion == nullptr || instalacion->Ficheros() != ficheros) {
    instalacion.reset();
    instalacion = std::make_unique<Instalacion>(ficheros);
  }
  return *instalacion;
}

void VaciaProceso() {
  TablaPerfiles().Vacia();
  TablaConfiguraciones().Vacia();
  CachePerfiles().clear();
  CacheConfiguraciones().clear();
  AperturasIdentificacion() = {};
}

void Escanea(benchmark::State& state, bool con_cache, int ficheros = kFicheros) {
  Instalacion& instalacion = ObtenInstalacion(ficheros);
  if (!instalacion.Lista()) {
    state.SkipWithError("no se pudieron generar los ficheros");
    return;
  }
  int64_t aperturas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    VaciaProceso();
    if (!con_cache) {
      std::remove(instalacion.Cfg().GetCachePerfiles());
      std::remove(instalacion.Cfg().GetCacheConfiguraciones());
    }
    state.ResumeTiming();
    InicPerfilesProcome();
    InicConfiguracionesProcome();
    state.PauseTiming();
    const APERTURAS_IDENTIFICACION a = AperturasIdentificacion();
    aperturas += a.perfiles + a.configuraciones;
    if (TablaPerfiles().Numero() != ficheros || TablaConfiguraciones().Numero() != ficheros) {
      state.SkipWithError("no se registraron todos los ficheros");
    } else if (con_cache && a.perfiles + a.configuraciones != 0) {
      state.SkipWithError("el arranque con caché abrió perfiles o configuraciones");
    }
    state.ResumeTiming();
  }
  state.counters["ficheros_abiertos"] =
      benchmark::Counter(static_cast<double>(aperturas), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * 2 * ficheros);
  VaciaProceso();
}

void BM_ArranqueSinCache(benchmark::State& state) {
  Escanea(state, false);
}
BENCHMARK(BM_ArranqueSinCache)->Unit(benchmark::kMillisecond);

void BM_ArranqueConCache(benchmark::State& state) {
  // One scan writes the caches the measured ones read.
  if (ObtenInstalacion().Lista()) {
    VaciaProceso();
    InicPerfilesProcome();
    InicConfiguracionesProcome();
  }
  Escanea(state, true);
}
BENCHMARK(BM_ArranqueConCache)->Unit(benchmark::kMillisecond);

// Arg: profiles, and as many configurations. The warm start's time a file
// is the same at every size: a file's cached identity is found by its path.
void BM_ArranqueConCachePerfiles(benchmark::State& state) {
  const int ficheros = static_cast<int>(state.range(0));
  if (ObtenInstalacion(ficheros).Lista()) {
    VaciaProceso();
    InicPerfilesProcome();
    InicConfiguracionesProcome();
  }
  Escanea(state, true, ficheros);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ArranqueConCachePerfiles)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1200)
    ->Arg(3000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
