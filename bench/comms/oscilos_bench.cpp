// A 64 KiB ".dat" fetched by its descriptor over a pseudo-terminal throttled
// to 115,200 baud, measured against the time the line itself needs for the
// bytes that went both ways (11 bits a byte), as the relay counted them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/oscilos_cp30.h"
#include "comms/servicios_enlace.h"
#include "platform/serial_port.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"

namespace {

using prueba::ReleProceso;

// The octets in and out the relay counted since it was last asked.
bool Contadores(ReleProceso& rele, double* octetos) {
  // The answer has to be the word CONTADORES and two numbers; on anything else *octetos keeps its
  // former value.
  std::istringstream in(rele.Pregunta("contadores"));
  std::string palabra;
  double entrada = 0;
  double salida = 0;
  if (!(in >> palabra >> entrada >> salida) || palabra != "CONTADORES") return false;
  *octetos = entrada + salida;
  return true;
}

void BM_DatPorDescriptor115200(benchmark::State& state) {
  constexpr uint32_t kBaudios = 115200;
  constexpr std::size_t kTam = 64 * 1024;
  const std::filesystem::path descripcion = std::filesystem::temp_directory_path() / "setara_bench_oscilo.txt";
  {
    // The inner block closes the file, and so flushes it, before the relay is given its path.
    std::ofstream f(descripcion);
    f << "oscilo_parte 7 dat ";
    char hex[3];
    for (std::size_t i = 0; i < kTam; ++i) {
      // Two hex digits an octet, with hex[3] leaving room for the terminator. At i = 37 the
      // product is 259, which the mask cuts to 3, written "03"; as 7 is odd, the pattern runs
      // through all 256 values before repeating.
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>((i * 7) & 0xFF));
      f << hex;
    }
    f << "\n";
  }
  ReleProceso rele(ReleProceso::Linea::Pty);
  if (!rele.Listo() || !rele.Orden("equipo 1 " + descripcion.string())) {
    state.SkipWithError("the relay did not start");
    return;
  }
  SESION_INT sesion;
  PAR_EQ equipo;
  equipo.dir = 1;
  prueba::LineaSerieRele(&sesion.datos_com, rele, "COM32", 1200);
  // The conditions run from left to right, so the throttle is ordered only once the channel is
  // open and the remote link reset.
  if (!AbreCanalCOM(&sesion.datos_com, false) || !procome_30s_reset_remote_link(&sesion.datos_com, 1) ||
      !rele.Orden("velocidad " + std::to_string(kBaudios))) {
    state.SkipWithError("the line did not open");
    return;
  }
  const uint8_t hora[TAM_CP56TIME2A] = {0x55, 0xd1, 0x1a, 0x09, 0x2e, 0x03, 0x18};
  double octetos = 0;
  // This reading is discarded: it clears the octets of the opening and the reset, so that the
  // first iteration counts its own transfer alone.
  Contadores(rele, &octetos);
  double real_ms = 0;
  double linea_ms = 0;
  int64_t fallos = 0;
  for (auto _ : state) {
    std::vector<uint8_t> dat;
    int too = 0;
    const auto inicio = std::chrono::steady_clock::now();
    // A fetch that reports success but brings other than 65,536 octets is a failure as well; its
    // time is added all the same.
    if (!PideDatOsciloCP30_A179_INF100(&sesion, &equipo, hora, 7, &dat, &too) || dat.size() != kTam) ++fallos;
    real_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    // Both directions are summed as if they took turns on the line. The 65,536 octets of the file
    // alone need 65,536 * 11 * 1000 / 115,200, about 6,258 ms.
    if (Contadores(rele, &octetos)) linea_ms += octetos * 11.0 * 1000.0 / kBaudios;
  }
  CierraCanalDeComunicaciones(&sesion.datos_com);
  platform::UnregisterSerialPort("COM32");
  std::filesystem::remove(descripcion);
  const double n = static_cast<double>(state.iterations());
  state.counters["t_real_ms"] = real_ms / n;
  state.counters["t_linea_ms"] = linea_ms / n;
  // A ratio of 1 means no time lost beyond the line's own; 0 means that no counters could be read.
  state.counters["real/linea"] = linea_ms > 0 ? real_ms / linea_ms : 0;
  state.counters["fallos"] = static_cast<double>(fallos);
}
// One iteration is enough, as a single transfer lasts over six seconds.
BENCHMARK(BM_DatPorDescriptor115200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
