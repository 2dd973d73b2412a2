// The link against the test relay: request/respond exchanges per second over
// loopback, and a transfer over a pseudo-terminal throttled to 38,400 baud
// measured against the time the line itself needs for those bytes. Each runs
// on the machine as it is and again with every core kept busy by the
// benchmark itself (one spinning thread per core).

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "bench/comms/carga_cpu.h"
#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "platform/serial_port.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"

namespace {

using prueba::CargaCompleta;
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

// Arg 0: line (0 prefixed TCP, 1 bare TCP, 2 pseudo-terminal); arg 1: threads
// mode; arg 2: every core busy.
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
  const CargaCompleta carga(state.range(2) != 0);
  const double cpu_inicio = prueba::CpuProgramaMs(carga);
  const double suenos_inicio = prueba::SuenosPrograma();
  for (auto _ : state) {
    if (!procome_30s_request_data_class_1(&d, 1, destino, sizeof destino, &l)) ++fallos;
  }
  const double cpu_ms = prueba::CpuProgramaMs(carga) - cpu_inicio;
  const double suenos = prueba::SuenosPrograma() - suenos_inicio;
  CierraCanalDeComunicaciones(&d);
  platform::UnregisterSerialPort("COM32");
  state.counters["intercambios/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
  state.counters["tramas/s"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  // The program's CPU an exchange, the reader thread's included.
  state.counters["cpu_us"] = cpu_ms * 1000.0 / static_cast<double>(state.iterations());
  // The times its threads slept (and so were woken) an exchange.
  state.counters["suenos"] = suenos / static_cast<double>(state.iterations());
  state.counters["carga"] = carga.Hilos();
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_PeticionRespuesta)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The relay's account of its answers since the last call (its "tiempos").
struct TiemposRele {
  int64_t respuestas = 0;
  int64_t oidas_us = 0;     // sum of when the questions were heard
  int64_t salidas_us = 0;   // sum of when the answers' last octets left
  int64_t retrasos_us = 0;  // sum of how late those left against the line's pace
};

TiemposRele LeeTiempos(ReleProceso& rele) {
  std::istringstream in(rele.Pregunta("tiempos"));
  std::string clave;
  TiemposRele t;
  in >> clave >> t.respuestas >> t.oidas_us >> t.salidas_us >> t.retrasos_us;
  return t;
}

// Messages the relay heard since the last call: one a question, the same
// question again when the link tried once more.
int64_t MensajesOidos(ReleProceso& rele) {
  std::istringstream in(rele.Pregunta("contadores"));
  std::string clave;
  int64_t entrada = 0, salida = 0, mensajes = 0;
  in >> clave >> entrada >> salida >> mensajes;
  return mensajes;
}

int64_t Microsegundos(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// 100 full frames of a transfer on a line that carries 38,400 bits a second,
// 11 bits a byte (start, 8 data, parity, stop). Arg 0: threads mode; arg 1:
// every core busy. Beside the ratio to the line time, the CPU the program
// spent on the transfer (the relay's is its own process's), and where the
// time beyond the line went, an exchange at a time, on the monotonic clock
// both processes share:
//   rele_ms      from the question's send to the relay hearing it, and how
//                late the relay let the answer's last octet go against the
//                line's pace: the relay's share (the device's turnaround);
//   programa_ms  from that octet leaving the relay to the exchange's end:
//                the program's share (the pseudo-terminal's delivery in it);
//   programa/linea  (line time + the program's share) / line time.
// These add up only when no exchange was tried twice (reintentos 0).
void BM_Transferencia38400(benchmark::State& state) {
  using Reloj = std::chrono::steady_clock;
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
  LeeTiempos(rele);
  MensajesOidos(rele);
  uint8_t destino[256];
  int l = 0;
  int64_t fallos = 0;
  double real_ms = 0;
  double cpu_ms = 0;
  int64_t inicios_us = 0;
  int64_t finales_us = 0;
  const CargaCompleta carga(state.range(1) != 0);
  double suenos = 0;
  for (auto _ : state) {
    const auto inicio = Reloj::now();
    const double cpu_inicio = prueba::CpuProgramaMs(carga);
    const double suenos_inicio = prueba::SuenosPrograma();
    for (int i = 0; i < kTramas; ++i) {
      inicios_us += Microsegundos(Reloj::now());
      if (!procome_30s_request_data_class_1(&d, 1, destino, sizeof destino, &l)) ++fallos;
      finales_us += Microsegundos(Reloj::now());
    }
    cpu_ms += prueba::CpuProgramaMs(carga) - cpu_inicio;
    suenos += prueba::SuenosPrograma() - suenos_inicio;
    real_ms += std::chrono::duration<double, std::milli>(Reloj::now() - inicio).count();
  }
  CierraCanalDeComunicaciones(&d);
  platform::UnregisterSerialPort("COM32");
  const TiemposRele t = LeeTiempos(rele);
  const double iteraciones = static_cast<double>(state.iterations());
  const double intercambios = kTramas * iteraciones;
  // Each exchange: the 5-byte poll and the answer of the ASDU plus 8 bytes.
  const double linea_intercambio_ms = (5 + kAsdu + 8) * 11.0 * 1000.0 / kBaudios;
  const double linea_ms = linea_intercambio_ms * kTramas;
  const double por_iteracion = real_ms / iteraciones;
  const double rele_ms = static_cast<double>(t.oidas_us - inicios_us + t.retrasos_us) / 1000.0 / intercambios;
  const double programa_ms = static_cast<double>(finales_us - t.salidas_us) / 1000.0 / intercambios;
  state.counters["t_real_ms"] = por_iteracion;
  state.counters["t_linea_ms"] = linea_ms;
  state.counters["real/linea"] = por_iteracion / linea_ms;
  state.counters["rele_ms"] = rele_ms;
  state.counters["programa_ms"] = programa_ms;
  state.counters["programa/linea"] = (linea_intercambio_ms + programa_ms) / linea_intercambio_ms;
  state.counters["reintentos"] = static_cast<double>(MensajesOidos(rele)) - intercambios;
  state.counters["cpu_proceso_ms"] = cpu_ms / iteraciones;
  state.counters["suenos"] = suenos / intercambios;
  state.counters["carga"] = carga.Hilos();
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_Transferencia38400)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
