// Opening the protocol part of the large bench profile (data/bench/
// LPDF9900.prp, 5,280 settings): the text preparation, every table part, the
// device items and the name index. Our goals: under 50 ms on one core, and
// twice the settings (data/bench/LPDF9902.prp, 10,560) under three times as long.
#include <benchmark/benchmark.h>

#include "comms/sesiones.h"
#include "platform/ui_host.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"

namespace {

int64_t AbrePerfil(benchmark::State& state, const char* perfil) {
  SESION_INT sesion;
  PAR_EQ equipo;
  int64_t items = 0;
  for (auto _ : state) {
    if (!AbreConexionP30(&sesion, &equipo, perfil, 16385, 2, 2049, 4, 0, nullptr, 0, nullptr)) {
      state.SkipWithError("the bench profile does not open");
      break;
    }
    state.PauseTiming();
    items = equipo.p_protocolo->tablas().Ajustesequipo.num;
    delete equipo.p_protocolo;
    equipo.p_protocolo = nullptr;
    platform::DefaultRecordingUiHost().Clear();
    state.ResumeTiming();
  }
  state.counters["ajustes"] = static_cast<double>(items);
  state.SetItemsProcessed(state.iterations() * items);
  return items;
}

void BM_AbrePerfilProtocoloBench(benchmark::State& state) {
  AbrePerfil(state, SETARA_DIR_DATOS "/bench/LPDF9900.prp");
}
BENCHMARK(BM_AbrePerfilProtocoloBench)->Unit(benchmark::kMillisecond);

// Both bench profiles, the second with twice the settings and the same state
// and orders. Goal: argument 2 takes under three times as long as argument 1
// (its items_per_second above two thirds of argument 1's; the fit stays O(N)).
void BM_AbrePerfilProtocoloCrecimiento(benchmark::State& state) {
  const char* perfil =
      state.range(0) == 1 ? SETARA_DIR_DATOS "/bench/LPDF9900.prp" : SETARA_DIR_DATOS "/bench/LPDF9902.prp";
  const int64_t items = AbrePerfil(state, perfil);
  state.SetComplexityN(items);
}
BENCHMARK(BM_AbrePerfilProtocoloCrecimiento)
    ->Arg(1)
    ->Arg(2)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
