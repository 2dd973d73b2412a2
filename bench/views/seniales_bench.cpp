// The signals list over 10,000 and 20,000 rows: built (sorted and filled),
// laid out and sorted by every column that sorts. The goal: twice the rows
// in under three times the time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/qt/aplicacion_bench.h"
#include "model/logical_device.h"
#include "model/registros.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/records/lista_seniales.h"

namespace {

std::vector<FILA_SENIAL> Filas(int n) {
  std::vector<FILA_SENIAL> filas(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    FILA_SENIAL& f = filas[static_cast<std::size_t>(i)];
    f = FILA_SENIAL{};
    // A spread that is not already in any column's order.
    const int k = (i * 7919) % n;
    f.tipo = k % 3 == 0 ? 1 : 0;
    f.estado = k % 5 == 0 ? 2 : (k % 7 == 0 ? 1 : 0);
    f.ind_estado = k % 11 == 0 ? -1 : k / 4;
    std::snprintf(f.texto, sizeof f.texto, "Señal %06d", k);
    std::snprintf(f.texto_estado, sizeof f.texto_estado, "Estado\\Grupo %d", k % 40);
    std::snprintf(f.acronimo, sizeof f.acronimo, "SEN%06d", (k * 31) % n);
    f.fecha_cambio = f.estado == 2 ? 1700000000 + k : 0;
    f.num_univ = k;
    f.num_part = n - k;
  }
  return filas;
}

void BM_ListaSeniales(benchmark::State& state) {
  Aplicacion();
  InicGestorInterno();
  prueba::SesionEmulada s({{1, SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/WUD21000.prp", ""}});
  if (!s.Construye() || s.ld() == nullptr) {
    state.SkipWithError("modelo no construido");
    return;
  }
  platform::DefaultRecordingUiHost().Clear();
  LOGICAL_DEVICE* ld = s.ld();
  FILA_SENIAL* anteriores = ld->p_s_m;
  const int32_t n_anteriores = ld->num_s_m;
  std::vector<FILA_SENIAL> filas = Filas(static_cast<int>(state.range(0)));
  ld->p_s_m = filas.data();
  ld->num_s_m = static_cast<int32_t>(filas.size());
  ld->campo_orden_s_m = 1;
  ld->orden_ascendente_s_m = true;
  QWidget vista;
  vista.resize(1200, 700);
  for (auto _ : state) {
    CSenialesListCtrl lista(&vista, ld);
    lista.setGeometry(0, 0, 1200, 700);
    for (int columna : {0, 1, 2, 5, 6, 7}) {
      lista.OnColumnClick(columna);
      lista.doItemsLayout();
    }
  }
  state.counters["filas"] = static_cast<double>(filas.size());
  ld->p_s_m = anteriores;
  ld->num_s_m = n_anteriores;
}
BENCHMARK(BM_ListaSeniales)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
