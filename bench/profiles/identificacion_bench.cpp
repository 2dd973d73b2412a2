// Costs of loading and identifying profiles: a profile file is loaded into a
// handle once however many devices use it, the cache answers a start with
// many unchanged profiles from one text file, and the identification scan of
// a profile reads its first fields only.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "profiles/handles_perfil.h"
#include "profiles/identificacion_perfil.h"

namespace {

const std::string kPerfilGrande = std::string(SETARA_DIR_DATOS) + "/bench/LPDF9900.prp";
const std::string kPerfilCompleto =
    std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";

void BM_CargaBloquesPerfilGrande(benchmark::State& state) {
  for (auto _ : state) {
    LISTA_BLOQUES_PRC* lista = CargaBloquesPerfil(kPerfilGrande);
    if (lista == nullptr) state.SkipWithError("perfil no cargado");
    LiberaBloquesPerfil(lista);
  }
}
BENCHMARK(BM_CargaBloquesPerfilGrande)->Unit(benchmark::kMillisecond);

// A second user of a loaded profile costs a look-up, not a load.
void BM_SegundoUsoDeUnHandle(benchmark::State& state) {
  LISTA_BLOQUES_PRC* primero = ObtenHandlePProc(kPerfilCompleto.c_str());
  if (primero == nullptr) {
    state.SkipWithError("perfil no cargado");
    return;
  }
  for (auto _ : state) {
    LISTA_BLOQUES_PRC* otro = ObtenHandlePProc(kPerfilCompleto.c_str());
    benchmark::DoNotOptimize(otro);
    LiberaHandlePProc(otro);
  }
  LiberaHandlePProc(primero);
}
BENCHMARK(BM_SegundoUsoDeUnHandle);

void BM_LeeCachePerfiles(benchmark::State& state) {
  std::vector<ENTRADA_CACHE_PERFIL> entradas;
  for (int64_t i = 0; i < state.range(0); ++i) {
    entradas.push_back({"/datos/Setara-DataBase/PerfilesProcome/PERFIL" + std::to_string(i) + ".prp",
                        "PERFIL" + std::to_string(i), "PERF" + std::to_string(1000 + i) + "********",
                        300, 1700000000 + i});
  }
  const std::string path = "bench_cache_perfiles.txt";
  EscribeCachePerfiles(path, entradas);
  for (auto _ : state) {
    LeeCachePerfiles(path);
    benchmark::DoNotOptimize(CachePerfiles().size());
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LeeCachePerfiles)->Arg(500)->Arg(2000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_ObtenIdentPerfilGrandeSinCache(benchmark::State& state) {
  CachePerfiles().clear();
  for (auto _ : state) {
    std::string nombre;
    std::string ident;
    int32_t version = 0;
    benchmark::DoNotOptimize(ObtenIdentPerfil(kPerfilGrande, nombre, ident, version, 0));
  }
}
BENCHMARK(BM_ObtenIdentPerfilGrandeSinCache)->Unit(benchmark::kMillisecond);

}  // namespace
