// Cost of the bulk value moves on a KVE device (six tables, unit-conditioned
// settings): the defaults of every setting and table (a batch fileSet
// command) and the take-over of every device value into the PC copy (command
// 320 of the settings view), each followed by the per-table rules.
//
// Devices of 2,500, 5,000 and 10,000 settings in groups of 30: one DDWORDENUM unit
// selector with tables, ten DFLOAT_CON_UNIDBIT settings it selects (a third
// of the device), and nineteen plain settings (booleans, reals and
// enumerations with tables, integers without).
//
// Goal: twice the settings in under three times the time, i.e. the
// "ajustes_por_s" counter at 10,000 at least two thirds of its value at
// 5,000. Every setting and table is visited once per operation; a look-up
// that walked the tree per conditioned setting would show here as a falling
// rate.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/model/bloque_bench.h"
#include "model/copias_ajuste.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos_ajuste.h"

namespace {

constexpr int32_t kTablas = 6;
constexpr int kPorGrupo = 30;
constexpr int kCondicionados = 10;  // after the selector, in each group

using bench::Bloque;

Bloque Limites(float inf, float sup, float incr, float def) {
  return Bloque().F(inf).F(sup).F(incr).F(def).I(2);
}

std::vector<uint8_t> BloqueSelector() {
  return Bloque().I(2).I(0).I(0).T("A").I(1).T("%In").Bytes();
}

std::vector<uint8_t> BloqueCondicionado(const char* selector) {
  Bloque b = Limites(0.05f, 40, 0.01f, 1);
  const std::vector<uint8_t> segundo = Limites(5, 400, 1, 100).Bytes();
  std::vector<uint8_t> bytes = b.Bytes();
  bytes.insert(bytes.end(), segundo.begin(), segundo.end());
  const std::vector<uint8_t> cola = Bloque().T("A").T("%In").T(selector).Bytes();
  bytes.insert(bytes.end(), cola.begin(), cola.end());
  return bytes;
}

struct Plano {
  int32_t tipo;
  bool tablas;
  std::vector<uint8_t> bloque;
};

Plano Generico(int k) {
  switch (k % 4) {
    case 0:
      return {DBOOL, true, Bloque().T("No").T("Si").B(1).Bytes()};
    case 1:
      return {DFLOAT, true, Bloque().F(0).F(100).F(0.01f).F(1).I(2).I(0).Bytes()};
    case 2: {
      Bloque b;
      b.I(4).I(0);
      for (int i = 0; i < 4; ++i) b.I(i).T("Opcion");
      return {DDWORDENUM, true, b.Bytes()};
    }
    default:
      return {DINT32, false, Bloque().I(0).I(1000).I(1).I(10).Bytes()};
  }
}

NODO_AJUSTE* NuevoAjuste(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* g, int32_t tipo, bool tablas,
                         const std::vector<uint8_t>& bloque, int k) {
  auto* a = NuevoRegistro<NODO_AJUSTE>();
  a->nivel = 2;
  a->orden = g->num_elems_agr_aju;
  a->p_LD = ld;
  a->p_grp_aju = g;
  a->tipo_aj = tipo;
  a->tiene_tablas = tablas;
  std::snprintf(a->acro_aju, sizeof a->acro_aju, "AJ%d", k);
  LeeInfoAdicAjuste(tipo, bloque.data(), static_cast<int32_t>(bloque.size()), tablas ? kTablas : 1, &a->inf_adic,
                    ld);
  AnadeHijoAgr(&g->hijos, &g->num_elems_agr_aju, D_AJUSTE, a);
  return a;
}

// Both copies of every table hold a value: the device's selector chooses unit
// 1 in odd tables, and its conditioned values lie in that unit's range.
void Rellena(NODO_AJUSTE* a, int32_t valor_unidad) {
  const int32_t n = a->tiene_tablas ? kTablas : 1;
  a->bits_valor_rele = a->bits_valor_PC = (1u << n) - 1;
  if (a->tipo_aj == DDWORDENUM && a->condiciona_unidades) {
    for (int32_t t = 0; t < n; ++t) {
      const int32_t v = t % 2 == 1 ? valor_unidad : 0;
      std::memcpy(a->inf_adic.p_adic_dword_enum->p_datos_Rele + 4 * t, &v, 4);
    }
  } else if (a->tipo_aj == DFLOAT_CON_UNIDBIT) {
    for (int32_t t = 0; t < n; ++t) {
      const float v = t % 2 == 1 ? 150.0f : 2.5f;
      std::memcpy(a->inf_adic.p_adic_float_UNIDBIT->p_datos_Rele + 4 * t, &v, 4);
      const float pc = v + 1.0f;
      std::memcpy(a->inf_adic.p_adic_float_UNIDBIT->p_datos_PC + 4 * t, &pc, 4);
    }
  }
}

LOGICAL_DEVICE* CreaKve(int n) {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->tipo_equipo = TIPO_KVE;
  ld->hay_condicionantes_KVE = true;
  ld->n_tablas = kTablas;
  ld->p_grp_ajs = NuevoRegistro<GRUPO_AJUSTES>();
  ld->p_grp_ajs->p_LD = ld;
  GRUPO_AJUSTES* g = nullptr;
  NODO_AJUSTE* selector = nullptr;
  char acro_selector[96] = {};
  for (int k = 0; k < n; ++k) {
    const int j = k % kPorGrupo;
    if (j == 0) {
      g = NuevoRegistro<GRUPO_AJUSTES>();
      g->nivel = 1;
      g->p_padre = ld->p_grp_ajs;
      g->p_LD = ld;
      AnadeHijoAgr(&ld->p_grp_ajs->hijos, &ld->p_grp_ajs->num_elems_agr_aju, D_GRUPO_AJUSTES, g);
      selector = NuevoAjuste(ld, g, DDWORDENUM, true, BloqueSelector(), k);
      selector->condiciona_unidades = true;
      selector->condiciona_ajustes8KVE = true;
      std::snprintf(acro_selector, sizeof acro_selector, "%s", selector->acro_aju);
      Rellena(selector, 1);
      continue;
    }
    NODO_AJUSTE* a = nullptr;
    if (j <= kCondicionados) {
      a = NuevoAjuste(ld, g, DFLOAT_CON_UNIDBIT, true, BloqueCondicionado(acro_selector), k);
      selector->p_ajustes_condicionados8KVE[selector->num_ajustes_condicionados8KVE++] = a;
    } else {
      const Plano p = Generico(k);
      a = NuevoAjuste(ld, g, p.tipo, p.tablas, p.bloque, k);
    }
    Rellena(a, 1);
  }
  IniciaListaAgrAju(ld->p_grp_ajs);
  return ld;
}

void Contadores(benchmark::State& state, int n) {
  state.counters["ajustes_por_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
  state.SetComplexityN(n);
}

void BM_PonValoresPorDefectoLD(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LOGICAL_DEVICE* ld = CreaKve(n);
  for (auto _ : state) {
    if (!PonValoresPorDefectoLD(ld)) {
      state.SkipWithError("settings tree not built");
      break;
    }
    benchmark::DoNotOptimize(ld->tot_diffs);
  }
  LiberaLD(ld);
  Contadores(state, n);
}
BENCHMARK(BM_PonValoresPorDefectoLD)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_IgualaValoresPCyReleModo0(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LOGICAL_DEVICE* ld = CreaKve(n);
  for (auto _ : state) {
    IgualaValoresPCyRele(ld, COPIA_RELE_A_PC);
    benchmark::DoNotOptimize(ld->tot_diffs);
  }
  LiberaLD(ld);
  Contadores(state, n);
}
BENCHMARK(BM_IgualaValoresPCyReleModo0)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
