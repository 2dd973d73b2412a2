// Reading an INI file of many keys, from disk, and looking every key up: the
// keys are indexed, so both grow in proportion to the number of keys (a
// scan per key for repeats once made 100,000 keys take 13 s). The files hold
// comments and a few repeated keys, as users' files do.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ini_file.h"

namespace {

// n keys in sections of 1,000, every hundredth key written twice.
std::string GeneraIni(int64_t n) {
  std::string texto = "; fichero de prueba\r\n";
  for (int64_t i = 0; i < n; ++i) {
    if (i % 1000 == 0) texto += "[SECCION_" + std::to_string(i / 1000) + "]\r\n";
    texto += "clave_" + std::to_string(i) + "=valor " + std::to_string(i) + "\r\n";
    if (i % 100 == 0) texto += "CLAVE_" + std::to_string(i) + "=repetida\r\n";
  }
  return texto;
}

std::string EscribeTemporal(const std::string& contenido) {
  const auto path = std::filesystem::temp_directory_path() / ("setara-bench-ini-" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << contenido;
  return path.string();
}

void BM_LeeIni(benchmark::State& state) {
  const std::string path = EscribeTemporal(GeneraIni(state.range(0)));
  for (auto _ : state) {
    platform::IniFile ini;
    benchmark::DoNotOptimize(ini.Load(path));
  }
  std::filesystem::remove(path);
  state.SetComplexityN(state.range(0));
  state.counters["claves/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LeeIni)
    ->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_BuscaCadaClave(benchmark::State& state) {
  platform::IniFile ini;
  ini.Parse(GeneraIni(state.range(0)));
  std::vector<std::pair<std::string, std::string>> claves;
  for (int64_t i = 0; i < state.range(0); ++i) {
    claves.emplace_back("seccion_" + std::to_string(i / 1000), "CLAVE_" + std::to_string(i));
  }
  for (auto _ : state) {
    for (const auto& [seccion, clave] : claves) benchmark::DoNotOptimize(ini.Get(seccion, clave));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuscaCadaClave)
    ->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
