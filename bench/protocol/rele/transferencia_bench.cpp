// Settings transfers of the protocol object against the test relay.
//
// A full read of a sample device (every setting of every table, the logic
// and configuration blocks and the states: the LPDF7200, and the largest
// sample, the LPDF7300 with its four tables) over a pseudo-terminal
// throttled to 38,400 baud, against the time the line itself needs for the
// octets that crossed it both ways (11 bits an octet). Our goal: at most
// 1.03 times that. The pauses the logic transfer makes on purpose (1,000 ms
// after its first and third passes) go through the communication clock and
// are counted apart, not waited: t_usuario_ms is the user's whole wait, the
// read and its pauses. Where the time beyond the line went, on the
// monotonic clock both processes share:
//   rele_ms      the relay's own, an exchange: from its waking to read a
//                question to the answer built, and how late it handed the
//                answer's last octet to the line against the line's pace;
//   programa_ms  the rest beyond the line, an exchange: the program's work
//                between and around the exchanges, the pseudo-terminal's
//                delivery both ways;
//   programa/linea  (line time + the program's share) / line time.
// A question the relay heard again (the link tried once more) is counted in
// reintentos, and the label says so.
//
// Reading the tables of the large bench profile LPDF9900 over loopback TCP,
// a growing share of its names at a time: the time a setting must stay flat
// (linear in settings).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/Proco30s.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "core/usuarios.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "bench/protocol/rele/contadores_rele.h"
#include "tests/protocol/equipo_rele.h"

namespace {

using prueba::ReleProceso;

void Prepara() {
  LimpiaErrorP30();
  ReiniciaEstadoEnlace();
  ReiniciaAreasAsdu();
  InicGestorInterno();
}

void LecturaCompleta38400(benchmark::State& state, const std::string& dispositivo, const std::string& perfil,
                          const char* puerto) {
  constexpr uint32_t kBaudios = 38400;
  Prepara();
  prueba::RelojSinPausas reloj;
  FijaRelojComms(&reloj);
  // A user who may read: a device whose profile asks for an access level
  // refuses the read otherwise.
  USUARIO consulta;
  consulta.nivel_acceso = NIVEL_CONSULTA;
  FijaUsuarioActual(consulta);
  prueba::EquipoEnRele equipo;
  const std::string fallo = equipo.Abre(prueba::kDirDatos + "/rele/" + dispositivo,
                                        prueba::kDirPerfiles + perfil, "", ReleProceso::Linea::Pty, puerto);
  if (!fallo.empty() || !equipo.rele().Orden("velocidad " + std::to_string(kBaudios))) {
    state.SkipWithError(fallo.empty() ? "the relay did not throttle" : fallo.c_str());
    FijaRelojComms(nullptr);
    return;
  }
  const std::vector<std::string> nombres = prueba::NombresLecturaCompleta(equipo.p30(), equipo.ld());
  double real_ms = 0;
  double pausas_ms = 0;
  int64_t fallos = 0;
  ContadoresRele total;
  TiemposPropiosRele propios;
  LeeContadores(equipo.rele());
  LeeTiemposPropios(equipo.rele());
  reloj.Pausas();
  for (auto _ : state) {
    CIdentificadorAjustes peticion;
    prueba::LlenaPeticion(peticion, nombres);
    const auto inicio = std::chrono::steady_clock::now();
    if (!equipo.p30().LeeAjustes(1, peticion)) ++fallos;
    real_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    state.PauseTiming();
    const std::vector<uint32_t> pausas = reloj.Pausas();
    pausas_ms += std::accumulate(pausas.begin(), pausas.end(), 0.0);
    const ContadoresRele c = LeeContadores(equipo.rele());
    total.entrada += c.entrada;
    total.salida += c.salida;
    total.intercambios += c.intercambios;
    total.repetidos += c.repetidos;
    const TiemposPropiosRele t = LeeTiemposPropios(equipo.rele());
    propios.propio_us += t.propio_us;
    propios.linea_us += t.linea_us;
    platform::DefaultRecordingUiHost().Clear();
    state.ResumeTiming();
  }
  equipo.Cierra();
  FijaRelojComms(nullptr);
  FijaUsuarioActual(USUARIO());
  if (fallos > 0) {
    state.SkipWithError("a full read failed");
    return;
  }
  const double n = static_cast<double>(state.iterations());
  const double linea_ms = (total.entrada + total.salida) / n * 11.0 * 1000.0 / kBaudios;
  const double intercambios = total.intercambios / n;
  // Every exchange waits for its answer, so the read's time is the line's
  // as the relay paced it, the relay's own and the rest: the program's.
  const double rele_ms = propios.propio_us / 1000.0 / n;
  const double programa_ms = real_ms / n - propios.linea_us / 1000.0 / n - rele_ms;
  state.counters["nombres"] = static_cast<double>(nombres.size());
  state.counters["octetos_ida"] = total.entrada / n;
  state.counters["octetos_vuelta"] = total.salida / n;
  state.counters["intercambios"] = intercambios;
  state.counters["t_real_ms"] = real_ms / n;
  state.counters["t_linea_ms"] = linea_ms;
  state.counters["real/linea"] = real_ms / n / linea_ms;
  state.counters["pausas_ms"] = pausas_ms / n;
  state.counters["t_usuario_ms"] = (real_ms + pausas_ms) / n;
  state.counters["rele_ms"] = rele_ms / intercambios;
  state.counters["programa_ms"] = programa_ms / intercambios;
  state.counters["programa/linea"] = (linea_ms + programa_ms) / linea_ms;
  state.counters["reintentos"] = total.repetidos / n;
  if (total.repetidos > 0) state.SetLabel("reintentado");
}

void BM_LecturaCompletaLPDF7200_38400(benchmark::State& state) {
  LecturaCompleta38400(state, "LPDF7200.txt", "LPDF7200.prp", "COM33");
}
BENCHMARK(BM_LecturaCompletaLPDF7200_38400)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LecturaCompletaLPDF7300_38400(benchmark::State& state) {
  LecturaCompleta38400(state, "sesion_LPDF7300.txt", "LPDF7300.prp", "COM37");
}
BENCHMARK(BM_LecturaCompletaLPDF7300_38400)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: the share of the bench profile's names read, in eighths.
void BM_LecturaTablasBench(benchmark::State& state) {
  Prepara();
  prueba::RelojSinPausas reloj;
  FijaRelojComms(&reloj);
  prueba::EquipoEnRele equipo;
  const std::string fallo = equipo.Abre(prueba::kDirDatos + "/rele/LPDF9900.txt",
                                        prueba::kDirDatos + "/bench/LPDF9900.prp", "", ReleProceso::Linea::TcpPrefijo);
  if (!fallo.empty()) {
    state.SkipWithError(fallo.c_str());
    FijaRelojComms(nullptr);
    return;
  }
  // The settings only: the states and logic are not what grows.
  std::vector<std::string> nombres;
  for (const std::string& n : prueba::NombresLecturaCompleta(equipo.p30(), equipo.ld())) {
    DEF_AJUSTE info;
    if (equipo.p30().GetAjusteInfo(n.substr(n.rfind('\\') + 1).c_str(), &info, __FILE__, __LINE__) &&
        info.TipoAjuste == claves_p30::TPAJNORMAL) {
      nombres.push_back(n);
    }
  }
  nombres.resize(nombres.size() * static_cast<std::size_t>(state.range(0)) / 8);
  int64_t fallos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CIdentificadorAjustes peticion;
    prueba::LlenaPeticion(peticion, nombres);
    state.ResumeTiming();
    if (!equipo.p30().LeeAjustes(1, peticion)) ++fallos;
  }
  const ContadoresRele c = LeeContadores(equipo.rele());
  equipo.Cierra();
  FijaRelojComms(nullptr);
  platform::DefaultRecordingUiHost().Clear();
  state.SetComplexityN(static_cast<int64_t>(nombres.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nombres.size()));
  state.counters["nombres"] = static_cast<double>(nombres.size());
  state.counters["intercambios"] = c.intercambios / static_cast<double>(state.iterations());
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_LecturaTablasBench)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

}  // namespace
