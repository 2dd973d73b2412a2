// The trace viewer opening a trace of 10 MiB and one of 20 MiB, plain and
// coloured by line kind: reading the file, loading the text edit and placing
// the view at the end, as a user waits for it. Our goal: the trace twice as
// long opens in under three times the time (counter "razon" below 3).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "bench/qt/aplicacion_bench.h"
#include "app/ventana_traza.h"

namespace {

// A trace of about `bytes` bytes (or of `lineas` lines, when given) in the
// mix a live session leaves: timed communication lines with their dumps,
// link traces and program lines. Its name carries the process's number, so
// that two runs at once never read each other's half-written or removed trace.
std::string EscribeTraza(std::size_t bytes, int lineas = 0) {
  const std::string nombre = "visor_trazas_" + std::to_string(::getpid()) + "_" + std::to_string(bytes) + "_" +
                             std::to_string(lineas) + ".txt";
  const std::string path = (std::filesystem::temp_directory_path() / nombre).string();
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  std::size_t escritos = 0;
  char linea[256];
  for (int i = 0; lineas > 0 ? i < lineas : escritos < bytes; ++i) {
    int n = 0;
    switch (i % 6) {
      case 0: n = std::snprintf(linea, sizeof linea, "\r\n\tCOMMS: 13/12/26 10:%02d:%02d  S_C\r\n", i / 60 % 60, i % 60); break;
      case 1: n = std::snprintf(linea, sizeof linea, "TX=10 7a 01 7b 16 \r\n"); break;
      case 2:
        n = std::snprintf(linea, sizeof linea,
                          "RX=68 0e 0e 68 08 01 05 81 04 01 ff 03 00 %02x 00 00 00 00 %02x 16 \r\n", i & 0xFF,
                          (i * 7) & 0xFF);
        break;
      case 3: n = std::snprintf(linea, sizeof linea, "procome_30s_request_data_class_1()\r\n"); break;
      case 4: n = std::snprintf(linea, sizeof linea, "Falla reint (no necesariamente fallo), f=Proco30s.cpp, l=%d\r\n", i % 400); break;
      default: n = std::snprintf(linea, sizeof linea, "PideAjustes grupo %d unidad %d\r\n", i % 17, i % 5); break;
    }
    f.write(linea, n);
    escritos += static_cast<std::size_t>(n);
  }
  return path;
}

double AbreVisor(const std::string& path, bool color) {
  const auto inicio = std::chrono::steady_clock::now();
  {
    CVerLogsDialog dialogo(nullptr, color, path);
    // Until it is on the screen, its last lines drawn.
    dialogo.show();
    QApplication::processEvents();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void VisorTrazas(benchmark::State& estado) {
  Aplicacion();
  const bool color = estado.range(0) != 0;
  constexpr std::size_t kMiB = 1024 * 1024;
  const std::string diez = EscribeTraza(10 * kMiB);
  const std::string veinte = EscribeTraza(20 * kMiB);
  double t10 = 0;
  double t20 = 0;
  for (auto _ : estado) {
    t10 = AbreVisor(diez, color);
    t20 = AbreVisor(veinte, color);
    estado.SetIterationTime(t10 + t20);
  }
  estado.counters["s_10MiB"] = t10;
  estado.counters["s_20MiB"] = t20;
  estado.counters["razon"] = t10 > 0 ? t20 / t10 : 0;
  std::filesystem::remove(diez);
  std::filesystem::remove(veinte);
}
BENCHMARK(VisorTrazas)->ArgName("color")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The viewer on a trace of 2,500, 5,000 and 10,000 rows, as a user opens it
// after a session: read, loaded and placed at its end, plain and coloured.
// Our goal: under 25 ms at 10,000 rows on a quiet machine, the time growing
// no faster than the rows.
void VisorTrazasFilas(benchmark::State& estado) {
  Aplicacion();
  const bool color = estado.range(0) != 0;
  const std::string path = EscribeTraza(0, static_cast<int>(estado.range(1)));
  for (auto _ : estado) estado.SetIterationTime(AbreVisor(path, color));
  std::filesystem::remove(path);
}
BENCHMARK(VisorTrazasFilas)
    ->ArgNames({"color", "filas"})
    ->ArgsProduct({{0, 1}, {2500, 5000, 10000}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
