// The signals list over 10,000 and 20,000 rows: built (sorted and filled),
// laid out and sorted by every column that sorts. The goal: twice the rows
// in under three times the time. And one header click on a list already
// shown, as a user sorts it: under 25 ms at 10,000 rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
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

// An emulated device whose signals list holds the n generated rows, sorted
// by status index, for as long as it lives; its own rows come back after.
class DispositivoConFilas {
 public:
  explicit DispositivoConFilas(benchmark::State& state) {
    Aplicacion();
    InicGestorInterno();
    sesion_ = std::make_unique<prueba::SesionEmulada>(std::vector<prueba::EquipoEmulado>{
        {1, SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/WUD21000.prp", ""}});
    if (!sesion_->Construye() || sesion_->ld() == nullptr) {
      state.SkipWithError("modelo no construido");
      return;
    }
    platform::DefaultRecordingUiHost().Clear();
    ld_ = sesion_->ld();
    anteriores_ = ld_->p_s_m;
    n_anteriores_ = ld_->num_s_m;
    filas_ = Filas(static_cast<int>(state.range(0)));
    ld_->p_s_m = filas_.data();
    ld_->num_s_m = static_cast<int32_t>(filas_.size());
    ld_->campo_orden_s_m = 1;
    ld_->orden_ascendente_s_m = true;
    state.counters["filas"] = static_cast<double>(filas_.size());
  }
  ~DispositivoConFilas() {
    if (ld_ == nullptr) return;
    ld_->p_s_m = anteriores_;
    ld_->num_s_m = n_anteriores_;
  }
  LOGICAL_DEVICE* ld() const { return ld_; }

 private:
  std::unique_ptr<prueba::SesionEmulada> sesion_;
  LOGICAL_DEVICE* ld_ = nullptr;
  FILA_SENIAL* anteriores_ = nullptr;
  int32_t n_anteriores_ = 0;
  std::vector<FILA_SENIAL> filas_;
};

constexpr int kColumnasQueOrdenan[] = {0, 1, 2, 5, 6, 7};

void BM_ListaSeniales(benchmark::State& state) {
  DispositivoConFilas d(state);
  if (d.ld() == nullptr) return;
  QWidget vista;
  vista.resize(1200, 700);
  for (auto _ : state) {
    CSenialesListCtrl lista(&vista, d.ld());
    lista.setGeometry(0, 0, 1200, 700);
    for (int columna : kColumnasQueOrdenan) {
      lista.OnColumnClick(columna);
      lista.doItemsLayout();
    }
  }
}
BENCHMARK(BM_ListaSeniales)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One click on the next sorting column of a list already shown and laid out.
void BM_ListaSenialesOrdenaColumna(benchmark::State& state) {
  DispositivoConFilas d(state);
  if (d.ld() == nullptr) return;
  QWidget vista;
  vista.resize(1200, 700);
  CSenialesListCtrl lista(&vista, d.ld());
  lista.setGeometry(0, 0, 1200, 700);
  lista.doItemsLayout();
  std::size_t k = 0;
  for (auto _ : state) {
    lista.OnColumnClick(kColumnasQueOrdenan[k++ % std::size(kColumnasQueOrdenan)]);
    lista.doItemsLayout();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListaSenialesOrdenaColumna)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
