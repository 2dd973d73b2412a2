// Cost of recounting the differences of every setting and table of a device,
// as after a full settings read: generated settings of 2,500, 5,000 and
// 10,000 of mixed types (booleans, reals, enumerations, integers, texts,
// addresses, most with four tables), in groups of 100, both copies holding a
// value and one pair in three differing. Each pair is compared once: the
// recount grows linearly with the settings count (a step in the time per
// setting between 2,500 and 5,000 is the nodes and copies no longer fitting
// in the processor's cache; it stays flat beyond).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "model/diferencias_ajuste.h"
#include "bench/model/bloque_bench.h"
#include "model/logical_device.h"
#include "model/nodos_ajuste.h"
#include "model/valores_ajuste.h"

namespace {

constexpr int32_t kTablas = 4;

using bench::Bloque;

struct Generado {
  int32_t tipo;
  bool tablas;
  std::vector<uint8_t> bloque;
  std::size_t tam;  // bytes of one table's element
};

Generado Genera(int k) {
  switch (k % 6) {
    case 0:
      return {DBOOL, true, Bloque().T("No").T("Si").B(0).Bytes(), 1};
    case 1:
      return {DFLOAT, true, Bloque().F(0.05f).F(40).F(0.01f).F(1).I(2).I(3).Bytes(), 4};
    case 2: {
      Bloque b;
      b.I(4).I(0);
      for (int i = 0; i < 4; ++i) b.I(i).T("Opcion");
      return {DDWORDENUM, true, b.Bytes(), 4};
    }
    case 3:
      return {DINT32, false, Bloque().I(0).I(1000).I(1).I(10).Bytes(), 4};
    case 4: {
      Bloque b;
      b.I(16);
      for (int i = 0; i < 16; ++i) b.B(i < 15 ? 'a' : 0);
      return {DOS8XASCII, true, b.Bytes(), 128};
    }
    default:
      return {DDIR_IP, false, Bloque().B(192).B(168).B(1).B(10).Bytes(), 4};
  }
}

// Both copies of every table hold the same value but in one setting in
// three, whose PC copy differs in its first byte.
void Rellena(NODO_AJUSTE* a, const Generado& g, int k) {
  const int32_t n = a->tiene_tablas ? kTablas : 1;
  // Every record of these types ends with its two copy pointers.
  uint8_t* rele = nullptr;
  uint8_t* pc = nullptr;
  switch (a->tipo_aj) {
    case DBOOL:
      rele = a->inf_adic.p_adic_bool->p_datos_Rele;
      pc = a->inf_adic.p_adic_bool->p_datos_PC;
      break;
    case DFLOAT:
      rele = a->inf_adic.p_adic_float->p_datos_Rele;
      pc = a->inf_adic.p_adic_float->p_datos_PC;
      break;
    case DDWORDENUM:
      rele = a->inf_adic.p_adic_dword_enum->p_datos_Rele;
      pc = a->inf_adic.p_adic_dword_enum->p_datos_PC;
      break;
    case DINT32:
      rele = a->inf_adic.p_adic_int32->p_datos_Rele;
      pc = a->inf_adic.p_adic_int32->p_datos_PC;
      break;
    case DOS8XASCII:
      rele = a->inf_adic.p_adic_OS8XAscii->p_datos_Rele;
      pc = a->inf_adic.p_adic_OS8XAscii->p_datos_PC;
      break;
    default:
      rele = a->inf_adic.p_adic_dir_ip->p_datos_Rele;
      pc = a->inf_adic.p_adic_dir_ip->p_datos_PC;
      break;
  }
  const std::size_t bytes = g.tam * static_cast<std::size_t>(n);
  std::memset(rele, 'a', bytes);
  std::memset(pc, 'a', bytes);
  if (k % 3 == 0) pc[0] = 'b';
  a->bits_valor_rele = a->bits_valor_PC = (1u << n) - 1;
}

void Recuenta(GRUPO_AJUSTES* g) {
  for (int32_t i = 0; i < g->num_elems_agr_aju; ++i) {
    const ELEM_AGR& h = g->hijos[i];
    if (h.tipo == D_GRUPO_AJUSTES) {
      Recuenta(static_cast<GRUPO_AJUSTES*>(h.p));
      continue;
    }
    auto* a = static_cast<NODO_AJUSTE*>(h.p);
    const int32_t n = a->tiene_tablas ? kTablas : 1;
    for (int32_t t = 0; t < n; ++t) ActualizaDiferenciaAjuste(a, t);
  }
}

// A device of n generated settings, acronyms "AJ<k>", in groups of 100.
LOGICAL_DEVICE* CreaDispositivo(int n) {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = kTablas;
  ld->p_grp_ajs = NuevoRegistro<GRUPO_AJUSTES>();
  GRUPO_AJUSTES* grupo = nullptr;
  for (int k = 0; k < n; ++k) {
    if (k % 100 == 0) {
      grupo = NuevoRegistro<GRUPO_AJUSTES>();
      grupo->nivel = 1;
      grupo->p_padre = ld->p_grp_ajs;
      grupo->p_LD = ld;
      AnadeHijoAgr(&ld->p_grp_ajs->hijos, &ld->p_grp_ajs->num_elems_agr_aju, D_GRUPO_AJUSTES, grupo);
    }
    const Generado g = Genera(k);
    auto* a = NuevoRegistro<NODO_AJUSTE>();
    a->nivel = 2;
    a->p_LD = ld;
    a->p_grp_aju = grupo;
    a->tipo_aj = g.tipo;
    a->tiene_tablas = g.tablas;
    std::snprintf(a->acro_aju, sizeof a->acro_aju, "AJ%d", k);
    LeeInfoAdicAjuste(g.tipo, g.bloque.data(), static_cast<int32_t>(g.bloque.size()), g.tablas ? kTablas : 1,
                      &a->inf_adic, ld);
    Rellena(a, g, k);
    AnadeHijoAgr(&grupo->hijos, &grupo->num_elems_agr_aju, D_AJUSTE, a);
  }
  return ld;
}

void BM_RecuentaDiferencias(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LOGICAL_DEVICE* ld = CreaDispositivo(n);
  for (auto _ : state) {
    Recuenta(ld->p_grp_ajs);
    benchmark::DoNotOptimize(ld->tot_diffs);
  }
  if (ld->tot_diffs == 0) state.SkipWithError("no differing pair");
  LiberaLD(ld);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_RecuentaDiferencias)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN);

// A full read of the relay copy as the session layer delivers it: every
// value of every table by acronym, each store checked and its pair
// recounted, the acronym index built once per read.
void BM_AlmacenaLecturaPorAcronimo(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LOGICAL_DEVICE* ld = CreaDispositivo(n);
  struct Valor {
    std::string acro;
    int32_t tabla;
    int32_t tam;
    std::vector<uint8_t> bytes;
  };
  std::vector<Valor> lectura;
  for (int32_t i = 0; i < ld->p_grp_ajs->num_elems_agr_aju; ++i) {
    auto* g = static_cast<GRUPO_AJUSTES*>(ld->p_grp_ajs->hijos[i].p);
    for (int32_t j = 0; j < g->num_elems_agr_aju; ++j) {
      auto* a = static_cast<NODO_AJUSTE*>(g->hijos[j].p);
      const int32_t tam = Dame_tam_dato_COM(a);
      for (int32_t t = 0; t < (a->tiene_tablas ? kTablas : 1); ++t) {
        Valor v{a->acro_aju, t, tam, std::vector<uint8_t>(static_cast<std::size_t>(tam))};
        ValorAjusteABufferCom(v.bytes.data(), DamePunteroValorAjuste(a, t, REMOTO), a, tam);
        lectura.push_back(std::move(v));
      }
    }
  }
  for (auto _ : state) {
    const IndiceAjustes indice(ld->p_grp_ajs);
    for (const Valor& v : lectura) {
      if (!AlmacenaValorRecibidoAjuste(indice, true, v.tam, v.acro.c_str(), v.tabla, v.bytes.data(), REMOTO)) {
        state.SkipWithError("acronym not found");
        break;
      }
    }
    benchmark::DoNotOptimize(ld->tot_diffs);
  }
  if (ld->tot_diffs == 0) state.SkipWithError("no differing pair");
  LiberaLD(ld);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_AlmacenaLecturaPorAcronimo)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace
