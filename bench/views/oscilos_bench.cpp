// The oscillography list of a device (LPDF7200, emulated) that holds n
// records of every state: the list built and filled, sorted by a header click
// on the start column and again on the frequency column, and painted
// offscreen. The goal: n = 10,000 under 25 ms. And n records added to a list
// of n, as a collection or the opening of saved files adds them: in time
// linear in the records.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/qt/aplicacion_bench.h"
#include "model/logical_device.h"
#include "model/oscilos.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/records/calculos_oscilos.h"
#include "views/records/lista_oscilos.h"

namespace {

// Record k: a start a few seconds apart in a shuffled order, one of the three
// states, either frequency.
INFO_OSC Oscilo(int k) {
  const int s = (k * 7919) % 1000003;
  INFO_OSC o{};
  o.fecha.anio = 2024;
  o.fecha.mes = static_cast<uint8_t>(1 + (s / 86400) % 12);
  o.fecha.dia = static_cast<uint8_t>(1 + (s / 3600) % 28);
  o.fecha.hora = static_cast<uint8_t>((s / 60) % 24);
  o.fecha.minuto = static_cast<uint8_t>(s % 60);
  o.fecha.segundo = static_cast<uint8_t>((s * 7) % 60);
  o.fecha.milisegundos = s % 1000;
  o.fecha_disparo = o.fecha;
  o.disparo_valido = 1;
  o.frecuencia_valida = 1;
  o.frecuencia = k % 2;
  o.numero = static_cast<int16_t>(k % 30000);
  o.estado = k % 3 == 0 ? OSC_EN_EQUIPO : (k % 3 == 1 ? OSC_COMPLETO : OSC_GUARDADO);
  o.binario = 1;
  if (o.estado == OSC_EN_EQUIPO) {
    std::snprintf(o.path, sizeof o.path, "%s", kPathOsciloEnEquipo);
  } else {
    std::snprintf(o.path, sizeof o.path, "/home/ing/registros/osc%06d", k);
  }
  return o;
}

void BM_OscilosOrdenaYPinta(benchmark::State& state) {
  Aplicacion();
  InicGestorInterno();
  prueba::SesionEmulada s({{1, SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp", ""}});
  if (!s.Construye() || s.ld() == nullptr) {
    state.SkipWithError("modelo no construido");
    return;
  }
  platform::DefaultRecordingUiHost().Clear();
  LOGICAL_DEVICE* ld = s.ld();
  if (ld->p_oscilos == nullptr) ld->p_oscilos = new std::vector<INFO_OSC*>();
  const int n = static_cast<int>(state.range(0));
  for (int k = 0; k < n; ++k) ld->p_oscilos->push_back(new INFO_OSC(Oscilo(k)));
  QWidget vista;
  vista.resize(1000, 700);
  for (auto _ : state) {
    state.PauseTiming();
    ld->campo_orden_oscilos = 0;
    ld->orden_ascendente_oscilos = true;
    state.ResumeTiming();
    auto lista = std::make_unique<COscilosListCtrl>(&vista, ld);
    lista->resize(1000, 700);
    lista->OnColumnClick(1);
    lista->OnColumnClick(3);
    benchmark::DoNotOptimize(lista->grab());
    state.PauseTiming();
    lista.reset();
    state.ResumeTiming();
  }
  state.counters["filas"] = static_cast<double>(ld->p_oscilos->size());
  state.SetComplexityN(n);
  for (INFO_OSC* o : *ld->p_oscilos) delete o;
  ld->p_oscilos->clear();
}
BENCHMARK(BM_OscilosOrdenaYPinta)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// n records listed and n more added, one in ten of them starting at a listed
// time (a repeat, left out).
void BM_OscilosAnadeALista(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<INFO_OSC> nuevos;
  nuevos.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) nuevos.push_back(Oscilo(k % 10 == 0 ? k : n + k));
  int repetidos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<INFO_OSC*> lista;
    lista.reserve(static_cast<std::size_t>(2 * n));
    for (int k = 0; k < n; ++k) lista.push_back(new INFO_OSC(Oscilo(k)));
    state.ResumeTiming();
    repetidos = AnadeOscilosLista(&lista, nuevos);
    state.PauseTiming();
    for (INFO_OSC* o : lista) delete o;
    state.ResumeTiming();
  }
  if (repetidos != n / 10) state.SkipWithError("repeats miscounted");
  state.counters["repetidos"] = repetidos;
  state.SetComplexityN(n);
}
BENCHMARK(BM_OscilosAnadeALista)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
