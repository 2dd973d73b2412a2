// The link against the test relay: request/respond exchanges per second over
// loopback, and a transfer over a pseudo-terminal throttled to 38,400 baud
// measured against the time the line itself needs for those bytes.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <string>

#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "platform/serial_port.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"

namespace {

using prueba::ReleProceso;

// An ASDU of n bytes with an identification header.
std::string Asdu(int n) {
  std::string hex = "05 81 05 01 ff 00";
  for (int i = 6; i < n; ++i) hex += " 5a";
  return hex;
}

void Configura(DatosCom* d, const ReleProceso& rele, ReleProceso::Linea linea, bool hilos) {
  if (linea == ReleProceso::Linea::Pty) {
    prueba::LineaSerieRele(d, rele, "COM32", 1200);
  } else {
    prueba::LineaTcpRele(d, rele, 5000);
  }
  d->modo_hilos = hilos ? 1 : 0;
}

// Arg 0: line (0 prefixed TCP, 1 bare TCP, 2 pseudo-terminal); arg 1: threads mode.
void BM_PeticionRespuesta(benchmark::State& state) {
  const auto linea = static_cast<ReleProceso::Linea>(state.range(0));
  ReleProceso rele(linea);
  if (!rele.Listo() || !rele.Orden("respuesta 1 " + Asdu(40))) {
    state.SkipWithError("the relay did not start");
    return;
  }
  DatosCom d;
  Configura(&d, rele, linea, state.range(1) != 0);
  if (!AbreCanalCOM(&d, false) || !procome_30s_reset_remote_link(&d, 1)) {
    state.SkipWithError("the line did not open");
    return;
  }
  uint8_t destino[256];
  int l = 0;
  int64_t fallos = 0;
  for (auto _ : state) {
    if (!procome_30s_request_data_class_1(&d, 1, destino, sizeof destino, &l)) ++fallos;
  }
  CierraCanalDeComunicaciones(&d);
  platform::UnregisterSerialPort("COM32");
  state.counters["intercambios/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
  state.counters["tramas/s"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_PeticionRespuesta)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// CPU time of the whole process (the reader thread included), in ms.
double CpuProcesoMs() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// 100 full frames of a transfer on a line that carries 38,400 bits a second,
// 11 bits a byte (start, 8 data, parity, stop). Arg: threads mode. Beside the
// ratio to the line time, the CPU the program spent on the transfer (the
// relay's is its own process's).
void BM_Transferencia38400(benchmark::State& state) {
  constexpr int kTramas = 100;
  constexpr int kAsdu = 252;
  constexpr uint32_t kBaudios = 38400;
  ReleProceso rele(ReleProceso::Linea::Pty);
  if (!rele.Listo() || !rele.Orden("respuesta 1 " + Asdu(kAsdu))) {
    state.SkipWithError("the relay did not start");
    return;
  }
  DatosCom d;
  Configura(&d, rele, ReleProceso::Linea::Pty, state.range(0) != 0);
  if (!AbreCanalCOM(&d, false) || !procome_30s_reset_remote_link(&d, 1) ||
      !rele.Orden("velocidad " + std::to_string(kBaudios))) {
    state.SkipWithError("the line did not open");
    return;
  }
  uint8_t destino[256];
  int l = 0;
  int64_t fallos = 0;
  double real_ms = 0;
  double cpu_ms = 0;
  for (auto _ : state) {
    const auto inicio = std::chrono::steady_clock::now();
    const double cpu_inicio = CpuProcesoMs();
    for (int i = 0; i < kTramas; ++i) {
      if (!procome_30s_request_data_class_1(&d, 1, destino, sizeof destino, &l)) ++fallos;
    }
    cpu_ms += CpuProcesoMs() - cpu_inicio;
    real_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
  }
  CierraCanalDeComunicaciones(&d);
  platform::UnregisterSerialPort("COM32");
  // Each exchange: the 5-byte poll and the answer of the ASDU plus 8 bytes.
  const double bytes = static_cast<double>(kTramas) * (5 + kAsdu + 8);
  const double linea_ms = bytes * 11.0 * 1000.0 / kBaudios;
  const double por_iteracion = real_ms / static_cast<double>(state.iterations());
  state.counters["t_real_ms"] = por_iteracion;
  state.counters["t_linea_ms"] = linea_ms;
  state.counters["real/linea"] = por_iteracion / linea_ms;
  state.counters["cpu_proceso_ms"] = cpu_ms / static_cast<double>(state.iterations());
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_Transferencia38400)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
