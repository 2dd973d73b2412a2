// Unit texts of the status list: it asks the device every second and shows
// the unit of each received value, so the texts of 5,000 status values must
// take well under 10 ms, our goal. The elements are a
// realistic mix: real values of every size over a list of 40 units, some
// with transformation ratios, unit-bit and unit-group elements driven by
// selectors among 2,000 settings, and types without ranges. Selectors are
// found through the settings list's acronym index, so the cost grows
// linearly with the number of elements.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/orden_bytes.h"
#include "model/logical_device.h"
#include "model/unidades.h"
#include "model/valores_ajuste.h"
#include "model/valores_estado.h"

namespace {

constexpr int kUnidades = 40;
constexpr int kAjustes = 2000;
constexpr int kSelectores = 64;

// A numbered name, made without string concatenation (gcc 12 warns on it).
template <std::size_t N>
void Nombre(char (&campo)[N], const char* prefijo, int n) {
  std::snprintf(campo, N, "%s%d", prefijo, n);
}

// Forty units of one to four ranges, each a thousand times the one before.
LISTA_UNIDADES* ListaUnidades() {
  auto* lista = new LISTA_UNIDADES{kUnidades, new UNIDAD_TRAMOS[kUnidades]()};
  const char* prefijos[] = {"", "k", "M", "G"};
  for (int u = 0; u < kUnidades; ++u) {
    UNIDAD_TRAMOS& unidad = lista->p_unidades[u];
    unidad.num_tramos = 1 + u % 4;
    for (int t = 0; t < unidad.num_tramos; ++t) {
      std::snprintf(unidad.tramos[t].nombre, sizeof unidad.tramos[t].nombre, "%sU%d", prefijos[t], u);
      std::memcpy(unidad.tramos[t].texto, unidad.tramos[t].nombre, sizeof unidad.tramos[t].texto);
      unidad.tramos[t].factor = t == 0 ? 1.0f : unidad.tramos[t - 1].factor * 1000.0f;
    }
  }
  return lista;
}

GRUPO_AJUSTES* Grupo(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre) {
  auto* g = NuevoRegistro<GRUPO_AJUSTES>();
  g->p_LD = ld;
  g->p_padre = padre;
  if (padre != nullptr) {
    g->nivel = 1;
    AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_aju, D_GRUPO_AJUSTES, g);
  }
  return g;
}

// Settings S0.. in groups of 100; the first kSelectores are enumerations with
// values in both copies of the three tables, the rest reals.
void Ajustes(LOGICAL_DEVICE* ld) {
  ld->p_grp_ajs = Grupo(ld, nullptr);
  GRUPO_AJUSTES* g = nullptr;
  for (int i = 0; i < kAjustes; ++i) {
    if (i % 100 == 0) g = Grupo(ld, ld->p_grp_ajs);
    auto* a = NuevoRegistro<NODO_AJUSTE>();
    Nombre(a->acro_aju, "S", i);
    a->p_LD = ld;
    a->p_grp_aju = g;
    a->nivel = 2;
    a->tiene_tablas = true;
    a->tipo_aj = i < kSelectores ? DDWORDENUM : DFLOAT;
    // ADIC_ENUM and ADIC_FLOAT both end in the two value copies.
    uint8_t* rele = NuevoRegistro<uint8_t>(12);
    uint8_t* pc = NuevoRegistro<uint8_t>(12);
    if (i < kSelectores) {
      auto* r = NuevoRegistro<ADIC_ENUM>();
      r->p_datos_Rele = rele;
      r->p_datos_PC = pc;
      a->inf_adic.p_adic_dword_enum = r;
      for (int t = 0; t < 3; ++t) {
        Escribe32(rele + 4 * t, static_cast<uint32_t>(1 + (i + t) % 3));  // names references 1..3
        Escribe32(pc + 4 * t, static_cast<uint32_t>((i + t) % 2));
      }
      a->bits_valor_rele = a->bits_valor_PC = 0x7;
    } else {
      auto* r = NuevoRegistro<ADIC_FLOAT>();
      r->p_datos_Rele = rele;
      r->p_datos_PC = pc;
      a->inf_adic.p_adic_float = r;
    }
    AnadeHijoAgr(&g->hijos, &g->num_elems_agr_aju, D_AJUSTE, a);
  }
}

NODO_ESTADO* Estado(LOGICAL_DEVICE* ld, GRUPO_ESTADO* g, int i) {
  auto* e = NuevoRegistro<NODO_ESTADO>();
  Nombre(e->acro_est, "E", i);
  e->p_LD = ld;
  e->p_padre = g;
  e->nivel = 2;
  e->num_senial_SA = -1;
  e->num_senial_SD = -1;
  e->factor = 1.0f;
  e->tipo_est = EFLOAT;
  auto* r = NuevoRegistro<ADIC_EFLOAT>();
  r->factor = 1.0f;
  e->inf_adic.p_adic_EFloat = r;
  const int u = i % kUnidades;
  Nombre(e->acro_Unids_data_est, "U", u);
  switch (i % 20) {
    case 0:  // unit bit
      std::snprintf(e->acro_Unids_data_est, sizeof e->acro_Unids_data_est, "UNIDBIT");
      Nombre(e->acro_ajuste_unidbit, "S", i % kSelectores);
      Nombre(e->texto_bit0, "U", u);
      Nombre(e->texto_bit1, "kU", u | 1);
      break;
    case 1:  // unit group of three selectors and three references
      std::snprintf(e->acro_Unids_data_est, sizeof e->acro_Unids_data_est, "UNIDGRUPO");
      e->num_acros_UNIDGRUPO = 3;
      e->num_acros_UNIDGRUPO_referenciados = 3;
      for (int k = 0; k < 3; ++k) {
        Nombre(e->acros_UNIDGRUPO[k], "S", (i + k) % kSelectores);
        Nombre(e->acros_UNIDGRUPO_referenciados[k], "S", (i + 7 * k) % kSelectores);
      }
      Nombre(e->texto_bit0, "U", 1);
      Nombre(e->texto_bit1, "kU", 1);
      break;
    case 2:
    case 3:  // a measured signal with its transformation ratio
      e->num_senial_SA = i;
      e->factor = 100.0f;
      break;
    case 4:  // no ranges
      e->tipo_est = EENTERO;
      break;
    default:
      break;
  }
  // Values from 0.01 to 1e9, every range met.
  const float v = static_cast<float>(i % 11) * std::pow(10.0f, static_cast<float>(i % 12) - 2.0f);
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  AlmacenaValorEstado(e, true, 4, b, PORCION_COMPLETA);
  AnadeHijoAgr(&g->hijos, &g->num_elems_agr_est, D_ESTADO, e);
  return e;
}

void BM_UnitTextsOfReceivedStatusValues(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = 3;
  ld->cur_tab = 1;
  ld->con_RT_pulsado = true;
  LISTA_UNIDADES* lista = ListaUnidades();
  ld->p_unidades = lista;
  Ajustes(ld);
  ld->p_grp_est = NuevoRegistro<GRUPO_ESTADO>();
  ld->p_grp_est->p_LD = ld;
  std::vector<NODO_ESTADO*> estados;
  for (int i = 0; i < n; ++i) estados.push_back(Estado(ld, ld->p_grp_est, i));
  std::string texto;
  for (auto _ : state) {
    for (NODO_ESTADO* e : estados) {
      DameTextoUnidadesEstado(texto, e);
      benchmark::DoNotOptimize(texto.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
  ld->p_unidades = nullptr;
  delete[] lista->p_unidades;
  delete lista;
  LiberaLD(ld);
}
BENCHMARK(BM_UnitTextsOfReceivedStatusValues)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
