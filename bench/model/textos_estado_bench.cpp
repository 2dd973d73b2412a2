// Value texts of the status list: every poll redraws the value of each shown
// state, so the texts of n states must grow linearly with n (the complexity
// fit) and 5,000 of them stay well under a frame. The mix: reals over a
// unit with ranges, integers, enumerations, and phasors and angles whose
// reference is the last state of the list, the worst place for a look-up
// by acronym.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/orden_bytes.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/textos_estado.h"

namespace {

NODO_ESTADO* Estado(LOGICAL_DEVICE* ld, GRUPO_ESTADO* g, const char* acro, int32_t tipo) {
  auto* e = NuevoRegistro<NODO_ESTADO>();
  std::snprintf(e->acro_est, sizeof e->acro_est, "%s", acro);
  e->p_LD = ld;
  e->p_padre = g;
  e->nivel = 2;
  e->num_senial_SA = -1;
  e->num_senial_SD = -1;
  e->factor = 1.0f;
  e->tipo_est = tipo;
  e->recibido = true;
  e->inf_adic.p = NuevoRegistro<ADIC_EENTEROENUMTEXTO>();  // the largest record of these types
  AnadeHijoAgr(&g->hijos, &g->num_elems_agr_est, D_ESTADO, e);
  return e;
}

void TextosEstados(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  UNIDAD_TRAMOS voltios{};
  voltios.num_tramos = 2;
  voltios.tramos[0] = tramo_unidad{"V", "V", 1.0f};
  voltios.tramos[1] = tramo_unidad{"kV", "kV", 1000.0f};
  LISTA_UNIDADES lista{1, &voltios};
  LOGICAL_DEVICE* ld = CreaLD();
  ld->tipo_equipo = TIPO_SEF;
  ld->p_unidades = &lista;
  auto* g = NuevoRegistro<GRUPO_ESTADO>();
  g->p_LD = ld;
  ld->p_grp_est = g;
  char acro[32];
  for (int i = 0; i < n - 1; ++i) {
    std::snprintf(acro, sizeof acro, "E%d", i);
    switch (i % 5) {
      case 0: {
        NODO_ESTADO* e = Estado(ld, g, acro, EFLOAT);
        std::snprintf(e->acro_Unids_data_est, sizeof e->acro_Unids_data_est, "V");
        *e->inf_adic.p_adic_EFloat = ADIC_EFLOAT{1.0f, 2, static_cast<float>(i * 7)};
        break;
      }
      case 1:
        *Estado(ld, g, acro, EENTERO)->inf_adic.p_adic_EEntero = ADIC_EENTERO{0.01f, 2, i};
        break;
      case 2: {
        ADIC_EENTEROENUMTEXTO* r = Estado(ld, g, acro, EENTERO_ENUM_TEXTO)->inf_adic.p_adic_EEnteroEnumTexto;
        r->num_ops = 4;
        for (int k = 0; k < 4; ++k) {
          r->ops[k].valor = k;
          std::snprintf(r->ops[k].texto, sizeof r->ops[k].texto, "Opcion %d", k);
        }
        r->valor = i % 5;
        break;
      }
      case 3: {
        ADIC_EFLOATANGREIM* r = Estado(ld, g, acro, EFLOAT_ANG_RE_IM)->inf_adic.p_adic_EFloatAngReIm;
        std::snprintf(r->acro_ref, sizeof r->acro_ref, "REF");
        Escribe16(r->valor, static_cast<uint16_t>(100 + i % 50));
        Escribe16(r->valor + 2, static_cast<uint16_t>(i % 300));
        break;
      }
      default: {
        ADIC_EFLOATANGANG* r = Estado(ld, g, acro, EFLOAT_ANG_ANG)->inf_adic.p_adic_EFloatAngAng;
        std::snprintf(r->acro_ref, sizeof r->acro_ref, "REF");
        r->num_decs = 1;
        r->valor = static_cast<float>(i % 360);
        break;
      }
    }
  }
  ADIC_EFLOATANGREIM* ref = Estado(ld, g, "REF", EFLOAT_ANG_RE_IM)->inf_adic.p_adic_EFloatAngReIm;
  Escribe16(ref->valor, 1000);
  IniciaListaAgrEst(g);
  std::string texto;
  std::size_t total = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < g->num_elems_agr_est; ++i) {
      TextoCeldaValorEstado(texto, static_cast<NODO_ESTADO*>(g->hijos[i].p));
      total += texto.size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetComplexityN(n);
  ld->p_unidades = nullptr;  // the benchmark's
  LiberaLD(ld);
}
BENCHMARK(TextosEstados)->RangeMultiplier(5)->Range(200, 5000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
