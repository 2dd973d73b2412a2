// The status list on a group of 5,000 states of every kind a poll repaints
// (reals with a unit range, integers, enumerations, bit pictures, phasors
// referred to the last state): the whole group expanded at once (as Shift
// does on its box), and the repaint of a poll over a screen of the expanded
// list. Our goals: each under 50 ms offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/qt/aplicacion_bench.h"
#include "core/orden_bytes.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "views/records/lista_estados.h"

namespace {

NODO_ESTADO* Estado(LOGICAL_DEVICE* ld, GRUPO_ESTADO* g, const char* acro, int32_t tipo) {
  auto* e = NuevoRegistro<NODO_ESTADO>();
  std::snprintf(e->acro_est, sizeof e->acro_est, "%s", acro);
  std::snprintf(e->texto, sizeof e->texto, "Estado %s", acro);
  e->p_LD = ld;
  e->p_padre = g;
  e->nivel = 3;
  e->num_senial_SA = -1;
  e->num_senial_SD = -1;
  e->factor = 1.0f;
  e->tipo_est = tipo;
  e->recibido = true;
  e->inf_adic.p = NuevoRegistro<ADIC_EENTEROENUMTEXTO>();  // the largest record of these types
  AnadeHijoAgr(&g->hijos, &g->num_elems_agr_est, D_ESTADO, e);
  return e;
}

// A device whose status root holds one group of n states.
struct Banco {
  explicit Banco(int n) {
    voltios.num_tramos = 2;
    voltios.tramos[0] = tramo_unidad{"V", "V", 1.0f};
    voltios.tramos[1] = tramo_unidad{"kV", "kV", 1000.0f};
    lista = LISTA_UNIDADES{1, &voltios};
    ld = CreaLD();
    ld->tipo_equipo = TIPO_SEF;
    ld->p_unidades = &lista;
    raiz = NuevoRegistro<GRUPO_ESTADO>();
    raiz->p_LD = ld;
    ld->p_grp_est = raiz;
    auto* g = NuevoRegistro<GRUPO_ESTADO>();
    g->p_LD = ld;
    g->p_padre = raiz;
    std::snprintf(g->texto_agr, sizeof g->texto_agr, "%s", "Medidas");
    AnadeHijoAgr(&raiz->hijos, &raiz->num_elems_agr_est, D_GRUPO_ESTADO, g);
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
        case 1: *Estado(ld, g, acro, EENTERO)->inf_adic.p_adic_EEntero = ADIC_EENTERO{0.01f, 2, i}; break;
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
          ADIC_EBITBMP* r = Estado(ld, g, acro, EBIT_BMP)->inf_adic.p_adic_EBitBmp;
          *r = ADIC_EBITBMP{237, 183, static_cast<uint8_t>(i % 2)};
          break;
        }
      }
    }
    ADIC_EFLOATANGREIM* ref = Estado(ld, g, "REF", EFLOAT_ANG_RE_IM)->inf_adic.p_adic_EFloatAngReIm;
    Escribe16(ref->valor, 1000);
    IniciaListaAgrEst(raiz);
  }
  ~Banco() {
    ld->p_unidades = nullptr;  // the benchmark's
    LiberaLD(ld);
  }
  UNIDAD_TRAMOS voltios{};
  LISTA_UNIDADES lista{};
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_ESTADO* raiz = nullptr;
};

void BM_ListaEstadosDespliegaGrupo(benchmark::State& state) {
  Aplicacion();
  Banco banco(static_cast<int>(state.range(0)));
  QWidget vista;
  vista.resize(1000, 700);
  auto lista = std::make_unique<CEstGrpListCtrl>(&vista, banco.raiz);
  lista->setGeometry(0, 0, 1000, 700);
  for (auto _ : state) {
    lista->ExpandeGrupo(0, true);
    state.PauseTiming();
    lista->ContraeGrupo(0);
    state.ResumeTiming();
  }
  state.counters["filas"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ListaEstadosDespliegaGrupo)->Arg(5000)->Unit(benchmark::kMillisecond);

// What a poll repaints: every row of the screen from the model again, in the
// middle of the expanded group.
void BM_ListaEstadosRepintaSondeo(benchmark::State& state) {
  Aplicacion();
  Banco banco(static_cast<int>(state.range(0)));
  QWidget vista;
  vista.resize(1000, 700);
  auto lista = std::make_unique<CEstGrpListCtrl>(&vista, banco.raiz);
  lista->setGeometry(0, 0, 1000, 700);
  lista->ExpandeGrupo(0, true);
  lista->scrollToItem(lista->topLevelItem(lista->NumFilas() / 2));
  QImage imagen(lista->viewport()->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    lista->Redibuja();
    QPainter dc(&imagen);
    lista->viewport()->render(&dc);
  }
}
BENCHMARK(BM_ListaEstadosRepintaSondeo)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
