// The link services against the test relay: a multi-message answer of 130
// full messages over loopback TCP (octets a second), and request/respond
// exchanges over TLS next to the same exchanges in clear, with the system
// calls each makes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/comms/llamadas_sistema.h"
#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/servicios_enlace.h"
#include "tests/relay/certificados_prueba.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"

namespace {

using prueba::ReleProceso;

// The setup common to both benchmarks, to be done before AbreCanalCOM; only the kind of line
// differs.
void ConfiguraRed(DatosCom* d, const ReleProceso& rele, uint32_t tipo) {
  prueba::LineaTcpRele(d, rele, 5000, tipo);
  d->t_negociacion = 50;
}

void BM_RespuestaMultiMensaje(benchmark::State& state) {
  constexpr int kMensajes = 130;
  constexpr int kCarga = 246 - 1;  // the numbering octet and 245 octets of data
  ReleProceso rele(ReleProceso::Linea::TcpPrefijo);
  DatosCom d;
  ConfiguraRed(&d, rele, COM_LAN);
  if (!rele.Listo() || !AbreCanalCOM(&d, false)) {
    state.SkipWithError("the relay did not start");
    return;
  }
  // 130 * 245 = 31,850 octets of data, with 4,096 to spare.
  std::vector<uint8_t> destino(kMensajes * kCarga + 4096);
  uint32_t recibidos = 0;
  int64_t fallos = 0;
  const uint8_t parametros[15] = {};
  for (auto _ : state) {
    // The answer is ordered again for each request, with the clock stopped so that the talk with
    // the relay stays out of the measured time.
    state.PauseTiming();
    rele.Orden("multi 1 " + std::to_string(kMensajes) + " 48814801fe00 " + std::to_string(kCarga));
    state.ResumeTiming();
    if (!procome_30s_peticion_datos_mono_multi_mensaje(&d, 72, 0x81, 72, 1, 254, 0, parametros, 15, destino.data(),
                                                       static_cast<uint32_t>(destino.size()), &recibidos, nullptr,
                                                       72, false, 0)) {
      ++fallos;
    }
  }
  CierraCanalDeComunicaciones(&d);
  // Every iteration is credited with its full 31,850 octets, failed ones included, so the rate
  // holds only while "fallos" is 0.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMensajes * kCarga);
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_RespuestaMultiMensaje)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: 0 in clear, 1 with TLS.
void BM_PeticionRespuestaTls(benchmark::State& state) {
  const bool tls = state.range(0) != 0;
  const std::filesystem::path carpeta = std::filesystem::temp_directory_path() / "setara-bench-tls";
  // Made for the run in clear too, so the removal at the end serves both cases.
  std::filesystem::create_directories(carpeta);
  prueba::CertificadosPrueba cert;
  // The certificates have to exist before the relay is built, since their paths go in its
  // arguments.
  if (tls && !prueba::CreaCertificadosPrueba(carpeta, &cert)) {
    state.SkipWithError("no certificates");
    return;
  }
  std::vector<std::string> extra;
  if (tls) extra = {"--tls", "--cert", cert.rele_cert, "--key", cert.rele_clave};
  ReleProceso rele(ReleProceso::Linea::TcpTransparente, "1", extra);
  DatosCom d;
  ConfiguraRed(&d, rele, tls ? COM_LAN_TLS : COM_LAN);
  // std::string::copy writes no terminating null, so the path relies on the array holding zeros
  // beforehand; the limit leaves its last byte unwritten.
  if (tls) cert.ca.copy(d.tls_fichero_ca, sizeof d.tls_fichero_ca - 1);
  // This answer is ordered once, before the loop, unlike the multi-message one, so no order to the
  // relay falls within the timed exchanges.
  if (!rele.Listo() || !rele.Orden("respuesta 1 05 81 05 01 ff 00 02 41 42 43") || !AbreCanalCOM(&d, false)) {
    state.SkipWithError("the line did not open");
    return;
  }
  uint8_t destino[256];
  int l = 0;
  int64_t fallos = 0;
  // Read once the channel is open, and again before it is closed, so the calls of opening and
  // closing stay out of the difference. The count covers the whole program, so calls from other
  // threads in between are included.
  const int64_t llamadas = prueba::LlamadasSistema();
  for (auto _ : state) {
    if (!procome_30s_request_data_class_1(&d, 1, destino, sizeof destino, &l)) ++fallos;
  }
  // The system calls on the line an exchange (llamadas_sistema.h).
  state.counters["llamadas"] =
      static_cast<double>(prueba::LlamadasSistema() - llamadas) / static_cast<double>(state.iterations());
  CierraCanalDeComunicaciones(&d);
  std::filesystem::remove_all(carpeta);
  // kIsRate divides by the elapsed time, wall time here because of UseRealTime: 2,000 exchanges in
  // half a second show as 4,000.
  state.counters["intercambios/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_PeticionRespuestaTls)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
