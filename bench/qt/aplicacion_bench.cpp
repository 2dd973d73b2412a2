// main() of the benchmark programs with windows: one QApplication on the
// offscreen platform for the whole run, ended before main returns. A static
// application per file made a run spanning files end twice and crash in the
// platform's destructors after the results were printed.
#include "bench/qt/aplicacion_bench.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

namespace {
QApplication* g_aplicacion = nullptr;
}

QApplication& Aplicacion() { return *g_aplicacion; }

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int argc_qt = 1;
  char* argv_qt[] = {argv[0], nullptr};
  {
    QApplication aplicacion(argc_qt, argv_qt);
    g_aplicacion = &aplicacion;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QApplication::processEvents();
    g_aplicacion = nullptr;
  }
  return 0;
}
