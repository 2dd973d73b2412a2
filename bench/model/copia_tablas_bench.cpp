// Cost of the copy-tables dialog's work for "Todos": table 1 copied into
// the five other tables of the large bench profile (data/bench/LPDF9900.prp,
// 5,280 settings over six tables), each destination followed by its
// per-table rules, as the dialog does for each destination it copies into;
// and the same on LPDF9902, twice the settings.
//
// Goal: under 50 ms on LPDF9900, and LPDF9902 in under 2.5 times that (the
// "ajustes_por_s" counter on LPDF9902 at least 0.8 of LPDF9900's).
#include <benchmark/benchmark.h>

#include <string>

#include "model/copias_ajuste.h"
#include "model/lista_elementos.h"
#include "model/reglas_ajuste.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"

namespace {

void CopiaTablaUnoATodas(benchmark::State& state, const std::string& path) {
  InicGestorInterno();
  prueba::SesionEmulada s({{1, path, ""}});
  if (!s.Construye() || s.ld()->p_grp_ajs == nullptr || s.ld()->n_tablas < 2) {
    state.SkipWithError("perfil no construido");
    return;
  }
  LOGICAL_DEVICE* ld = s.ld();
  // Every table holds its defaults; table 1 is the source.
  PonValoresPorDefectoLD(ld);
  ld->hay_ajustes_nuevos = true;
  const int32_t ajustes = CuentaAjustesGrupo(ld->p_grp_ajs);
  bool copiado = true;
  for (auto _ : state) {
    for (int32_t destino = 1; destino < ld->n_tablas; ++destino) {
      if (!MarcaAjustesYCopiaTablas(ld, nullptr, 0, destino, platform::kSettingsAll)) {
        copiado = false;
        continue;
      }
      AplicaCondicionesPorTabla(ld, destino);
    }
    benchmark::DoNotOptimize(ld->tot_diffs);
  }
  if (!copiado) state.SkipWithError("nada copiado");
  platform::DefaultRecordingUiHost().Clear();
  state.counters["ajustes"] = ajustes;
  state.counters["ajustes_por_s"] =
      benchmark::Counter(static_cast<double>(ajustes), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CopiaTablaUnoATodasLPDF9900(benchmark::State& state) {
  CopiaTablaUnoATodas(state, SETARA_DIR_DATOS "/bench/LPDF9900.prp");
}
BENCHMARK(BM_CopiaTablaUnoATodasLPDF9900)->Unit(benchmark::kMillisecond);

void BM_CopiaTablaUnoATodasLPDF9902(benchmark::State& state) {
  CopiaTablaUnoATodas(state, SETARA_DIR_DATOS "/bench/LPDF9902.prp");
}
BENCHMARK(BM_CopiaTablaUnoATodasLPDF9902)->Unit(benchmark::kMillisecond);

}  // namespace
