// Opening the protocol part of the large bench profile (data/bench/
// LPDF9900.prp, 5,280 settings): the text preparation, every table part, the
// device items and the name index. Our goal: under 50 ms on one core.
#include <benchmark/benchmark.h>

#include "comms/sesiones.h"
#include "platform/ui_host.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"

namespace {

void BM_AbrePerfilProtocoloBench(benchmark::State& state) {
  SESION_INT sesion;
  PAR_EQ equipo;
  int64_t items = 0;
  for (auto _ : state) {
    if (!AbreConexionP30(&sesion, &equipo, SETARA_DIR_DATOS "/bench/LPDF9900.prp", 16385, 2, 2049, 4, 0, nullptr,
                         0, nullptr)) {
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
}
BENCHMARK(BM_AbrePerfilProtocoloBench)->Unit(benchmark::kMillisecond);

}  // namespace
