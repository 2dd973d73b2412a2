// Storing a settings read into the device model: the bench profile
// (data/bench/LPDF9900.prp, 5,280 settings over six tables) built as an
// emulated session builds it, its request list holding a growing share of
// its settings, every table of each, all received. Our goal: linear in the
// elements stored (twice the settings in under three times as long). The
// read itself over a throttled line is protocol_rele_bench's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rec_env.h"
#include "model/valores_ajuste.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "sessions/peticiones_equipo.h"
#include "tests/sessions/sesion_emulada_prueba.h"

namespace {

// Arg: the share of the settings stored, in eighths.
void BM_AlmacenaAjustesPerfilBench(benchmark::State& state) {
  InicGestorInterno();
  prueba::SesionEmulada s({{1, SETARA_DIR_DATOS "/bench/LPDF9900.prp", ""}});
  if (!s.Construye() || s.ld() == nullptr || s.ld()->p_grp_ajs == nullptr) {
    state.SkipWithError("construcción fallida");
    return;
  }
  LOGICAL_DEVICE* ld = s.ld();
  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
  ajustes.resize(ajustes.size() * static_cast<std::size_t>(state.range(0)) / 8);
  int64_t elementos = 0;
  int64_t recibidos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CRecEnv& rec = ld->rec_env;
    rec.Inicializa();
    for (NODO_AJUSTE* a : ajustes) {
      const int32_t n = a->tiene_tablas ? ld->n_tablas : 1;
      for (int32_t t = 0; t < n; ++t) {
        const std::string nombre = a->tiene_tablas ? "SG" + std::to_string(t) + "\\" + a->acro_aju : a->acro_aju;
        rec.AnadeElemento(nombre.c_str(), Dame_tam_dato_COM(a), nullptr);
      }
    }
    std::memset(rec.recibidos(), 1, static_cast<std::size_t>(rec.ind_gen()));
    elementos = rec.ind_gen();
    std::vector<AJUSTE_AUSENTE> ausentes;
    state.ResumeTiming();
    recibidos = AlmacenaAjustesRecibidos(ld, &ausentes);
  }
  ld->rec_env.Inicializa();
  platform::DefaultRecordingUiHost().Clear();
  state.SetComplexityN(elementos);
  state.SetItemsProcessed(state.iterations() * elementos);
  state.counters["elementos"] = static_cast<double>(elementos);
  state.counters["recibidos"] = static_cast<double>(recibidos);
}
BENCHMARK(BM_AlmacenaAjustesPerfilBench)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
