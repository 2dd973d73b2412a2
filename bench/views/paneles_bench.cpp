// The settings panel of the bench device's largest group (data/bench/
// LPDF9900.prp, emulated), made and laid out in the right-hand view as the
// tree's selection makes it: the goal is under 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "bench/qt/aplicacion_bench.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/records/paneles.h"
#include "views/settings/paneles_ajustes.h"

namespace {

// The group with most rows (direct children) below g, g included.
GRUPO_AJUSTES* GrupoMayor(GRUPO_AJUSTES* g) {
  GRUPO_AJUSTES* mayor = g;
  for (int32_t i = 0; g != nullptr && g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
    if (g->hijos[i].tipo != D_GRUPO_AJUSTES) continue;
    GRUPO_AJUSTES* h = GrupoMayor(static_cast<GRUPO_AJUSTES*>(g->hijos[i].p));
    if (h != nullptr && h->num_elems_agr_aju > mayor->num_elems_agr_aju) mayor = h;
  }
  return mayor;
}

void BM_PanelGrupoAjustesMayor(benchmark::State& state) {
  Aplicacion();
  InicGestorInterno();
  prueba::SesionEmulada s({{1, SETARA_DIR_DATOS "/bench/LPDF9900.prp", ""}});
  if (!s.Construye() || s.ld() == nullptr || s.ld()->p_grp_ajs == nullptr) {
    state.SkipWithError("modelo no construido");
    return;
  }
  platform::DefaultRecordingUiHost().Clear();
  ITEM_TREE item;
  item.tipo = ITEM_GRP_AJUSTES;
  item.p_LD = s.ld();
  item.p_ses = &s.ext();
  item.p_grp_ajs = GrupoMayor(s.ld()->p_grp_ajs);
  QWidget vista;
  vista.resize(1000, 700);
  int filas = 0;
  for (auto _ : state) {
    std::unique_ptr<CPanel> panel(CreaPanel(LISTA_GRP_AJUSTES, &vista, item));
    auto* lista = static_cast<CAjsGrpListCtrl*>(panel->Ventana());
    lista->setGeometry(0, 30, 1000, 670);
    lista->doItemsLayout();
    filas = lista->topLevelItemCount();
  }
  state.counters["filas"] = filas;
}
BENCHMARK(BM_PanelGrupoAjustesMayor)->Unit(benchmark::kMillisecond);

}  // namespace
