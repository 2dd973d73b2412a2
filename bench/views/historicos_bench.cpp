// The measurement histories list on an emulated sample device: n records
// received and merged into n listed ones, 64 magnitude groups among them,
// the group columns built, the rows sorted and shown offscreen. The goal is
// under 100 ms for 10,000 into 10,000, and twice the records in under 2.5
// times that.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/qt/aplicacion_bench.h"
#include "files/comandos_registros.h"
#include "model/logical_device.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/records/lista_historicos.h"

namespace {

constexpr int kGrupos = 64;

// Record i: a second of its own from 2024-01-01, four of the 64 groups.
HISTORICO_REG Registro(int i) {
  HISTORICO_REG h{};
  h.fecha.anio = 2024;
  h.fecha.mes = static_cast<uint8_t>(1 + i / (28 * 86400));
  h.fecha.dia = static_cast<uint8_t>(1 + i / 86400 % 28);
  h.fecha.hora = static_cast<uint8_t>(i / 3600 % 24);
  h.fecha.minuto = static_cast<uint8_t>(i / 60 % 60);
  h.fecha.segundo = static_cast<uint8_t>(i % 60);
  h.n_meds = 4;
  for (int k = 0; k < 4; ++k) {
    const int g = (i + 16 * k) % kGrupos;
    h.meds[k].num_mags[0] = 1 + g % 8;
    h.meds[k].num_mags[1] = g / 8 == 0 ? -1 : g / 8;
    h.meds[k].num_mags[2] = -1;
    h.meds[k].num_mags[3] = -1;
    h.meds[k].maximo = static_cast<float>(i % 1000);
    h.meds[k].minimo = static_cast<float>(i % 100);
  }
  return h;
}

void BM_HistoricosMezclaYMuestra(benchmark::State& state) {
  Aplicacion();
  InicGestorInterno();
  prueba::SesionEmulada s({{1, SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp", ""}});
  if (!s.Construye() || s.ld() == nullptr || s.ld()->p_historicos == nullptr) {
    state.SkipWithError("modelo no construido");
    return;
  }
  platform::DefaultRecordingUiHost().Clear();
  LOGICAL_DEVICE* ld = s.ld();
  const int n = static_cast<int>(state.range(0));
  std::vector<HISTORICO_REG> nuevos;
  for (int i = 0; i < n; ++i) nuevos.push_back(Registro(2 * i + 1));
  QWidget vista;
  vista.resize(1000, 700);
  auto lista = std::make_unique<CHistoricosListCtrl>(&vista, ld);
  lista->setGeometry(0, 30, 1000, 670);
  for (auto _ : state) {
    state.PauseTiming();
    for (HISTORICO_REG* r : *ld->p_historicos) delete r;
    ld->p_historicos->clear();
    for (int i = 0; i < n; ++i) ld->p_historicos->push_back(new HISTORICO_REG(Registro(2 * i)));
    lista->ConstruyeColumnas();
    lista->Rellena();
    state.ResumeTiming();
    AnadeHistoricos(ld, nuevos);
    lista->ConstruyeColumnas();
    lista->Rellena();
    lista->doItemsLayout();
    benchmark::DoNotOptimize(lista->grab());
  }
  state.counters["filas"] = lista->topLevelItemCount();
  state.counters["columnas"] = lista->columnCount();
  state.SetComplexityN(n);
  lista.reset();
}
BENCHMARK(BM_HistoricosMezclaYMuestra)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
