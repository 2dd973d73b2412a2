// The events list of a device (LPDF7200, emulated) that holds n events: n
// received events merged into it (none a duplicate), the magnitude columns
// computed, the rows sorted and filled and the list painted offscreen. The
// goal: n = 10,000 under 100 ms; n = 20,000 under 2.5 times that.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/qt/aplicacion_bench.h"
#include "model/logical_device.h"
#include "model/registros.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/records/lista_sucesos.h"

namespace {

// Event k: a different second and millisecond for every k, a type of the
// device, a magnitude of one of eight numbers.
SUCESO_REG Suceso(int k, const LOGICAL_DEVICE* ld) {
  SUCESO_REG s{};
  s.fecha.anio = 2024;
  s.fecha.mes = static_cast<uint8_t>(1 + (k / 86400) % 12);
  s.fecha.dia = static_cast<uint8_t>(1 + (k / 3600) % 24);
  s.fecha.hora = static_cast<uint8_t>((k / 60) % 24);
  s.fecha.minuto = static_cast<uint8_t>(k % 60);
  s.fecha.segundo = static_cast<uint8_t>((k * 7) % 60);
  s.fecha.milisegundos = k % 1000;
  s.convertido = 1;
  s.posic_ac_des = -1;
  s.num_suc = ld->n_tipos_sucesos > 0 ? ld->p_tipos_sucesos[k % ld->n_tipos_sucesos].num_suceso : k % 50;
  s.n_mags = 1;
  s.mags[0] = {20 + k % 8, static_cast<uint32_t>(k)};
  return s;
}

void BM_SucesosMezclaYMuestra(benchmark::State& state) {
  Aplicacion();
  InicGestorInterno();
  prueba::SesionEmulada s({{1, SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp", ""}});
  if (!s.Construye() || s.ld() == nullptr || s.ld()->p_sucesos == nullptr) {
    state.SkipWithError("modelo no construido");
    return;
  }
  platform::DefaultRecordingUiHost().Clear();
  LOGICAL_DEVICE* ld = s.ld();
  const int n = static_cast<int>(state.range(0));
  std::vector<SUCESO_REG> listados;
  std::vector<SUCESO_REG> nuevos;
  for (int k = 0; k < n; ++k) listados.push_back(Suceso(2 * k, ld));
  for (int k = 0; k < n; ++k) nuevos.push_back(Suceso(2 * k + 1, ld));
  QWidget vista;
  vista.resize(1000, 700);
  for (auto _ : state) {
    state.PauseTiming();
    for (SUCESO_REG* r : *ld->p_sucesos) delete r;
    ld->p_sucesos->clear();
    for (const SUCESO_REG& r : listados) ld->p_sucesos->push_back(new SUCESO_REG(r));
    auto lista = std::make_unique<CSucesosListCtrl>(&vista, ld);
    lista->resize(1000, 700);
    state.ResumeTiming();
    lista->AnadeSucesos(nuevos);
    lista->CalculaColumnasMagnitudes();
    lista->Rellena();
    benchmark::DoNotOptimize(lista->grab());
    state.PauseTiming();
    lista.reset();
    state.ResumeTiming();
  }
  state.counters["filas"] = static_cast<double>(ld->p_sucesos->size());
  for (SUCESO_REG* r : *ld->p_sucesos) delete r;
  ld->p_sucesos->clear();
}
BENCHMARK(BM_SucesosMezclaYMuestra)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
