// Event log requests of the protocol object against the test relay playing
// the sample device LPDF7200 with a log of n format-1 records (13 octets, one
// event each).
//
// Over loopback TCP, 1,000 and 2,000 events: twice the events must take less
// than 2.5 times the time (the collection grows amortised, not by copying at
// every record).
//
// 16 KiB of events (1,260 records) over a pseudo-terminal throttled to 38,400
// baud, against the time the line itself needs for the octets that crossed
// it both ways (11 bits an octet). Our goal: at most 1.10 times that.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "comms/ErrorP30.h"
#include "comms/Proco30s.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "model/suceso_p30.h"
#include "platform/ui_host.h"
#include "protocol/peticion_regs.h"
#include "sessions/gestor_interno.h"
#include "tests/protocol/equipo_rele.h"

namespace {

using prueba::ReleProceso;

// A folder of its own, removed with the object.
class Carpeta {
 public:
  Carpeta() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "setara-sucesos-XXXXXX").string();
    if (::mkdtemp(plantilla.data()) != nullptr) path_ = plantilla;
  }
  ~Carpeta() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Carpeta(const Carpeta&) = delete;
  Carpeta& operator=(const Carpeta&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The sample device with n events: register 1, one of its seven converted
// bits each, a millisecond apart.
std::string Descripcion(const Carpeta& carpeta, int n) {
  const std::string path = (carpeta.path() / "sucesos.txt").string();
  std::ofstream f(path);
  f << "perfil " << prueba::kDirPerfiles << "LPDF7200.prp\ntabla_activa 0\nformato 72 20 1 13\n";
  for (int i = 0; i < n; ++i) {
    const int ms = i % 60000;
    char linea[80];
    std::snprintf(linea, sizeof linea, "registro 72 20 %02x %02x 1a 09 2e 03 18 01 00 %02x 00 00 00\n", ms & 0xFF,
                  ms >> 8, 1 << (i % 7));
    f << linea;
  }
  return path;
}

struct Contadores {
  double entrada = 0;
  double salida = 0;
};

Contadores LeeContadores(ReleProceso& rele) {
  std::istringstream in(rele.Pregunta("contadores"));
  std::string clave;
  Contadores c;
  in >> clave >> c.entrada >> c.salida;
  return c;
}

void Prepara() {
  LimpiaErrorP30();
  ReiniciaEstadoEnlace();
  ReiniciaAreasAsdu();
  InicGestorInterno();
}

// One request of the whole log; false when it failed or lost events.
bool PideTodos(prueba::EquipoEnRele& equipo, int esperados) {
  REGSUCESOS* regs = nullptr;
  int32_t n = 0;
  const bool ok = equipo.p30().PideSucesos("SUCESOS", 1, PETICION_REGS{}, &regs, &n);
  delete[] regs;
  return ok && n == esperados;
}

// Arg: the number of events.
void BM_SucesosTcp(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Prepara();
  prueba::RelojSinPausas reloj;
  FijaRelojComms(&reloj);
  Carpeta carpeta;
  prueba::EquipoEnRele equipo;
  const std::string fallo = equipo.Abre(Descripcion(carpeta, n), prueba::kDirPerfiles + "LPDF7200.prp", "",
                                        ReleProceso::Linea::TcpPrefijo);
  if (!fallo.empty()) {
    state.SkipWithError(fallo.c_str());
    FijaRelojComms(nullptr);
    return;
  }
  int64_t fallos = 0;
  for (auto _ : state) {
    if (!PideTodos(equipo, n)) ++fallos;
    state.PauseTiming();
    platform::DefaultRecordingUiHost().Clear();
    state.ResumeTiming();
  }
  equipo.Cierra();
  FijaRelojComms(nullptr);
  state.counters["sucesos"] = n;
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_SucesosTcp)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sucesos16KiB_38400(benchmark::State& state) {
  constexpr uint32_t kBaudios = 38400;
  constexpr int kRegistros = 16 * 1024 / 13;
  Prepara();
  prueba::RelojSinPausas reloj;
  FijaRelojComms(&reloj);
  Carpeta carpeta;
  prueba::EquipoEnRele equipo;
  const std::string fallo = equipo.Abre(Descripcion(carpeta, kRegistros), prueba::kDirPerfiles + "LPDF7200.prp", "",
                                        ReleProceso::Linea::Pty, "COM35");
  if (!fallo.empty() || !equipo.rele().Orden("velocidad " + std::to_string(kBaudios))) {
    state.SkipWithError(fallo.empty() ? "the relay did not throttle" : fallo.c_str());
    FijaRelojComms(nullptr);
    return;
  }
  double real_ms = 0;
  int64_t fallos = 0;
  Contadores total;
  LeeContadores(equipo.rele());
  for (auto _ : state) {
    const auto inicio = std::chrono::steady_clock::now();
    if (!PideTodos(equipo, kRegistros)) ++fallos;
    real_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    state.PauseTiming();
    const Contadores c = LeeContadores(equipo.rele());
    total.entrada += c.entrada;
    total.salida += c.salida;
    platform::DefaultRecordingUiHost().Clear();
    state.ResumeTiming();
  }
  equipo.Cierra();
  FijaRelojComms(nullptr);
  const double iteraciones = static_cast<double>(state.iterations());
  const double linea_ms = (total.entrada + total.salida) / iteraciones * 11.0 * 1000.0 / kBaudios;
  state.counters["sucesos"] = kRegistros;
  state.counters["octetos_ida"] = total.entrada / iteraciones;
  state.counters["octetos_vuelta"] = total.salida / iteraciones;
  state.counters["t_real_ms"] = real_ms / iteraciones;
  state.counters["t_linea_ms"] = linea_ms;
  state.counters["real/linea"] = real_ms / iteraciones / linea_ms;
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_Sucesos16KiB_38400)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
