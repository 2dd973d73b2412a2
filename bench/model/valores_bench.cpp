// Cost of storing a full settings read: every value of 2,500, 5,000 and
// 10,000 real settings with two tables, in groups of 100, found by acronym
// through an index built once per read. It grows linearly with the settings
// count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "model/logical_device.h"
#include "model/valores_ajuste.h"

namespace {

// Builds a three-level tree: the root group, one level 1 group for every 100 settings, and the
// settings at level 2, so 2,500 settings hang from 25 groups. The acronyms are copied to acros in
// creation order, which is the order the timed loop looks them up in.
LOGICAL_DEVICE* Arbol(int32_t n, std::vector<std::vector<char>>* acros) {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = 2;
  ld->p_grp_ajs = NuevoRegistro<GRUPO_AJUSTES>();
  GRUPO_AJUSTES* g = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    // True at i = 0, so g points to a group before the first setting is attached to it.
    if (i % 100 == 0) {
      g = NuevoRegistro<GRUPO_AJUSTES>();
      g->p_LD = ld;
      g->p_padre = ld->p_grp_ajs;
      g->nivel = 1;
      AnadeHijoAgr(&ld->p_grp_ajs->hijos, &ld->p_grp_ajs->num_elems_agr_aju, D_GRUPO_AJUSTES, g);
    }
    auto* a = NuevoRegistro<NODO_AJUSTE>();
    std::snprintf(a->acro_aju, sizeof a->acro_aju, "IAJS_%d", i);
    // The + 1 copies the closing zero too, because data() is later passed as a C string.
    acros->emplace_back(a->acro_aju, a->acro_aju + std::strlen(a->acro_aju) + 1);
    a->p_LD = ld;
    a->p_grp_aju = g;
    a->nivel = 2;
    a->tipo_aj = DFLOAT;
    a->tiene_tablas = true;
    auto* r = NuevoRegistro<ADIC_FLOAT>();
    r->lim = LIMITES_FLOAT{0.0f, 100.0f, 0.01f, 1.0f, 2};
    // Eight bytes hold one four-byte float for each of the two tables.
    r->p_datos_Rele = NuevoRegistro<uint8_t>(8);
    r->p_datos_PC = NuevoRegistro<uint8_t>(8);
    a->inf_adic.p_adic_float = r;
    AnadeHijoAgr(&g->hijos, &g->num_elems_agr_aju, D_AJUSTE, a);
  }
  return ld;
}

void BM_StoreFullSettingsRead(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  std::vector<std::vector<char>> acros;
  LOGICAL_DEVICE* ld = Arbol(n, &acros);
  const float v = 12.5f;
  uint8_t valor[4];
  std::memcpy(valor, &v, 4);
  for (auto _ : state) {
    const IndiceAjustes indice(ld->p_grp_ajs);
    for (const auto& acro : acros) {
      for (int32_t t = 0; t < 2; ++t) AlmacenaValorRecibidoAjuste(indice, true, 4, acro.data(), t, valor, REMOTO);
    }
  }
  state.SetComplexityN(n);
  // Freed after the loop, when every index built over the tree has gone out of scope.
  LiberaLD(ld);
}
BENCHMARK(BM_StoreFullSettingsRead)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace
