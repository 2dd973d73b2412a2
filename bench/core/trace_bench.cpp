// Cost of a trace line: every line opens, appends and closes the file, and
// the reader threads trace every frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/TraceMaker.h"

namespace {

// The name is the same throughout the process, so the benchmarks here share one file, and those
// that write it remove it when done.
std::string TraceFile() {
  return (std::filesystem::temp_directory_path() / ("setara-bench-" + std::to_string(::getpid()) + ".txt"))
      .string();
}

void BM_TraceLineOff(benchmark::State& state) {
  // With the trace off, the loop times what a trace call costs a program that is not tracing.
  ActivaTraza(false, TraceFile().c_str());
  for (auto _ : state) TrazaPrintf("linea %d de la traza", 42);
}
BENCHMARK(BM_TraceLineOff);

void BM_TraceLineOn(benchmark::State& state) {
  const std::string file = TraceFile();
  ActivaTraza(true, file.c_str());
  for (auto _ : state) TrazaPrintf("linea %d de la traza", 42);
  // The trace is turned off before the file is removed, so no later line is written to it.
  ActivaTraza(false, file.c_str());
  std::filesystem::remove(file);
}
BENCHMARK(BM_TraceLineOn);

void BM_TraceFrameDump(benchmark::State& state) {
  const std::string file = TraceFile();
  ActivaTraza(true, file.c_str());
  uint8_t frame[255];
  // The frame holds the values 0 to 254 once each, so the dump meets both printable and
  // unprintable octets.
  for (int i = 0; i < 255; ++i) frame[i] = static_cast<uint8_t>(i);
  for (auto _ : state) TrazaTX(false, frame, sizeof frame);
  ActivaTraza(false, file.c_str());
  std::filesystem::remove(file);
}
BENCHMARK(BM_TraceFrameDump);

}  // namespace
