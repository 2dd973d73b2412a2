// The settings send of a device model against the test relay: the large
// bench profile LPDF9900 (data/bench/LPDF9900.prp) with one setting in eight
// of table 0 given another value, sent in its batches over a pseudo-terminal
// throttled to 38,400 baud, with the ready wait's ask and the read-back.
// Compared with the time the line itself needs for the octets that crossed
// it both ways (11 bits an octet). Our goal: at most 1.10 times that plus
// the relay's turnaround (counted per exchange: the time an exchange of one
// fixed frame each way takes on the same line, less its own line time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/Proco30s.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "core/usuarios.h"
#include "model/copias_ajuste.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/valores_ajuste.h"
#include "platform/ui_host.h"
#include "sessions/envio_ajustes.h"
#include "sessions/gestor_interno.h"
#include "bench/protocol/rele/contadores_rele.h"
#include "tests/protocol/equipo_rele.h"

namespace {

using prueba::ReleProceso;

void BM_EnvioAjustesLPDF9900_38400(benchmark::State& state) {
  constexpr uint32_t kBaudios = 38400;
  LimpiaErrorP30();
  ReiniciaEstadoEnlace();
  ReiniciaAreasAsdu();
  InicGestorInterno();
  prueba::RelojSinPausas reloj;
  FijaRelojComms(&reloj);
  USUARIO consulta;
  consulta.nivel_acceso = NIVEL_CONSULTA;
  FijaUsuarioActual(consulta);
  prueba::EquipoEnRele equipo;
  const std::string fallo = equipo.Abre(prueba::kDirDatos + "/rele/LPDF9900.txt",
                                        prueba::kDirDatos + "/bench/LPDF9900.prp", "", ReleProceso::Linea::Pty, "COM35");
  if (!fallo.empty() || !equipo.rele().Orden("velocidad " + std::to_string(kBaudios))) {
    state.SkipWithError(fallo.empty() ? "the relay did not throttle" : fallo.c_str());
    FijaRelojComms(nullptr);
    return;
  }
  // The device model reaches the line's entry as a live session's does.
  LOGICAL_DEVICE* ld = equipo.ld();
  LISTA_PAR_EQ equipos{&equipo.equipo()};
  equipo.sesion().p_equipos = &equipos;
  std::snprintf(equipo.equipo().nombre, sizeof equipo.equipo().nombre, "%s", ld->clave_LD);
  SESION_EXT ext{};
  ext.p_ses_int = &equipo.sesion();
  SESION_EXT* propia = ld->p_ses;
  ld->p_ses = &ext;
  ld->status_comms = COMMS_BIEN;

  // The turnaround: exchanges of a reset of the link, less their line time
  // (5 octets each way).
  constexpr int kVueltas = 20;
  LeeContadores(equipo.rele());
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kVueltas; ++i) procome_30s_reset_remote_link(&equipo.sesion().datos_com, 1);
  const double vuelta_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kVueltas -
      10.0 * 11.0 * 1000.0 / kBaudios;

  double real_ms = 0;
  double pausas_ms = 0;
  int64_t fallos = 0;
  int64_t enviados = 0;
  ContadoresRele total;
  for (auto _ : state) {
    state.PauseTiming();
    PonValoresPorDefectoLD(ld);
    IgualaValoresPCyRele(ld, COPIA_PC_A_RELE);
    std::vector<NODO_AJUSTE*> ajustes;
    RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
    enviados = 0;
    for (std::size_t i = 0; i < ajustes.size(); i += 8) {
      if (DameTamElementoAjuste(ajustes[i]) <= 0) continue;
      PonValorPorDefecto(ajustes[i], 0, 1, true, true);
      ++enviados;
    }
    LeeContadores(equipo.rele());
    reloj.Pausas();
    state.ResumeTiming();
    const auto inicio = std::chrono::steady_clock::now();
    if (!EnviaAjustes(ld, nullptr, nullptr)) ++fallos;
    real_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    state.PauseTiming();
    const std::vector<uint32_t> pausas = reloj.Pausas();
    pausas_ms += std::accumulate(pausas.begin(), pausas.end(), 0.0);
    const ContadoresRele c = LeeContadores(equipo.rele());
    total.entrada += c.entrada;
    total.salida += c.salida;
    total.intercambios += c.intercambios;
    platform::DefaultRecordingUiHost().Clear();
    state.ResumeTiming();
  }
  ld->p_ses = propia;
  equipo.sesion().p_equipos = nullptr;
  equipo.Cierra();
  FijaRelojComms(nullptr);
  FijaUsuarioActual(USUARIO());
  const double n = static_cast<double>(state.iterations());
  const double linea_ms = (total.entrada + total.salida) / n * 11.0 * 1000.0 / kBaudios;
  const double meta_ms = 1.10 * linea_ms + total.intercambios / n * vuelta_ms;
  state.counters["ajustes_cambiados"] = static_cast<double>(enviados);
  state.counters["octetos_ida"] = total.entrada / n;
  state.counters["octetos_vuelta"] = total.salida / n;
  state.counters["intercambios"] = total.intercambios / n;
  state.counters["t_real_ms"] = real_ms / n;
  state.counters["t_linea_ms"] = linea_ms;
  state.counters["vuelta_ms"] = vuelta_ms;
  state.counters["t_meta_ms"] = meta_ms;
  state.counters["real/meta"] = real_ms / n / meta_ms;
  state.counters["pausas_ms"] = pausas_ms / n;
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_EnvioAjustesLPDF9900_38400)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
