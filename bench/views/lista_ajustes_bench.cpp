// The settings list on the bench device (data/bench/LPDF9900.prp, emulated,
// default values) and on the one with twice its settings (LPDF9902.prp):
// every top-level group expanded with its sub-groups (as Shift does), and a
// screen of the fully expanded list painted in the collective view, where
// each group row walks its settings. Our goals: each under 50 ms, twice the
// settings under 2.5 times as long.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "bench/qt/aplicacion_bench.h"
#include "model/copias_ajuste.h"
#include "model/nodos.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/settings/paneles_ajustes.h"

namespace {

const char* Perfil(int64_t escala) {
  return escala == 1 ? SETARA_DIR_DATOS "/bench/LPDF9900.prp" : SETARA_DIR_DATOS "/bench/LPDF9902.prp";
}

// Each top-level group in turn, as a Shift press on its box does; the walk
// goes on after the rows it inserted.
void DespliegaTodo(CAjsGrpListCtrl* lista) {
  for (int i = 0; i < lista->NumFilas(); ++i) {
    ITEM_AJS* f = lista->Item(i);
    if (GrupoItem(f) == nullptr || f->desplegado) continue;
    const int antes = lista->NumFilas();
    lista->DespliegaItem(i, true);
    i += lista->NumFilas() - antes;
  }
}

// Arg: 1 the bench profile, 2 the one with twice its settings.
void BM_ListaAjustesDespliegaTodo(benchmark::State& state) {
  Aplicacion();
  InicGestorInterno();
  prueba::SesionEmulada s({{1, Perfil(state.range(0)), ""}});
  if (!s.Construye() || s.ld() == nullptr || s.ld()->p_grp_ajs == nullptr) {
    state.SkipWithError("modelo no construido");
    return;
  }
  PonValoresPorDefectoLD(s.ld());
  platform::DefaultRecordingUiHost().Clear();
  QWidget vista;
  vista.resize(1000, 700);
  int filas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto lista = std::make_unique<CAjsGrpListCtrl>(&vista, s.ld()->p_grp_ajs);
    lista->setGeometry(0, 30, 1000, 670);
    state.ResumeTiming();
    DespliegaTodo(lista.get());
    filas = lista->NumFilas();
    state.PauseTiming();
    lista.reset();
    state.ResumeTiming();
  }
  state.counters["filas"] = filas;
}
BENCHMARK(BM_ListaAjustesDespliegaTodo)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A screen of the fully expanded list, from the top, in the collective view.
void BM_ListaAjustesPantallaColectiva(benchmark::State& state) {
  Aplicacion();
  InicGestorInterno();
  prueba::SesionEmulada s({{1, Perfil(state.range(0)), ""}});
  if (!s.Construye() || s.ld() == nullptr || s.ld()->p_grp_ajs == nullptr) {
    state.SkipWithError("modelo no construido");
    return;
  }
  PonValoresPorDefectoLD(s.ld());
  platform::DefaultRecordingUiHost().Clear();
  QWidget vista;
  vista.resize(1000, 700);
  CAjsGrpListCtrl lista(&vista, s.ld()->p_grp_ajs);
  lista.setGeometry(0, 30, 1000, 670);
  DespliegaTodo(&lista);
  CAjsGrpListCtrl::FijaVistaColectiva(true);
  lista.scrollToTop();
  QImage pantalla(lista.viewport()->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter dc(&pantalla);
    lista.viewport()->render(&dc);
  }
  CAjsGrpListCtrl::FijaVistaColectiva(false);
  state.counters["filas"] = lista.NumFilas();
}
BENCHMARK(BM_ListaAjustesPantallaColectiva)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
