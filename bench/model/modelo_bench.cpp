// Costs the device model promises: appending to a request list copies a name
// and a value and allocates nothing once the list has grown; whole-tree
// lookups scan the root's flat element list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/lista_elementos.h"
#include "model/logical_device.h"

namespace {

// The names are built before the timed loop, so string formatting stays out of the measurement,
// and the one list is kept across iterations so that room gained in the first pass can serve the
// later ones.
void BM_RequestListOfSettings(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> nombres;
  for (int i = 0; i < n; ++i) nombres.push_back("SG1\\IAJS_" + std::to_string(i));
  const uint8_t valor[4] = {1, 2, 3, 4};
  CRecEnv lista;
  for (auto _ : state) {
    lista.Inicializa();
    for (const std::string& nombre : nombres) lista.AnadeElemento(nombre.c_str(), 4, valor);
    benchmark::DoNotOptimize(lista.p_datos());
  }
  // Counts appended elements, not passes, so rates for 100 and 5,000 settings compare directly.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RequestListOfSettings)->Arg(100)->Arg(5000);

// Builds a two-level tree of grupos * por_grupo integer settings; the caller releases it with
// LiberaLD.
LOGICAL_DEVICE* Dispositivo(int grupos, int por_grupo) {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->p_grp_ajs = NuevoRegistro<GRUPO_AJUSTES>();
  std::strcpy(ld->p_grp_ajs->acro_agr_ajs, "AJS");
  for (int g = 0; g < grupos; ++g) {
    auto* grupo = NuevoRegistro<GRUPO_AJUSTES>();
    std::snprintf(grupo->acro_agr_ajs, sizeof grupo->acro_agr_ajs, "G%03d", g);
    grupo->nivel = 1;
    grupo->p_padre = ld->p_grp_ajs;
    AnadeHijoAgr(&ld->p_grp_ajs->hijos, &ld->p_grp_ajs->num_elems_agr_aju, D_GRUPO_AJUSTES, grupo);
    for (int i = 0; i < por_grupo; ++i) {
      auto* a = NuevoRegistro<NODO_AJUSTE>();
      // The look-up benchmark rebuilds this exact format, so both must change together.
      std::snprintf(a->acro_aju, sizeof a->acro_aju, "IAJS_%03d_%03d", g, i);
      a->nivel = 2;
      a->p_grp_aju = grupo;
      a->tipo_aj = DINT32;
      a->inf_adic.p_adic_int32 = NuevoRegistro<ADIC_INT32>();
      AnadeHijoAgr(&grupo->hijos, &grupo->num_elems_agr_aju, D_AJUSTE, a);
    }
  }
  // Runs once the tree is complete, since look-ups scan the flat list and not the groups.
  IniciaListaAgrAju(ld->p_grp_ajs);
  return ld;
}

void BM_SettingLookupByAcronym(benchmark::State& state) {
  LOGICAL_DEVICE* ld = Dispositivo(50, 100);
  int i = 0;
  for (auto _ : state) {
    char acro[32];
    // The remainders stay within the 50 groups of 100, so each name exists: i = 175 asks for
    // IAJS_025_075. The sequence repeats every 100 iterations.
    std::snprintf(acro, sizeof acro, "IAJS_%03d_%03d", i % 50, i % 100);
    int32_t tipo = -1;
    benchmark::DoNotOptimize(BuscaElemAgrAju(acro, ld->p_grp_ajs, &tipo));
    ++i;
  }
  LiberaLD(ld);
}
BENCHMARK(BM_SettingLookupByAcronym);

}  // namespace
