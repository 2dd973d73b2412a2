// Reading every setting of the large bench profile LPDF9900 (data/bench/
// LPDF9900.prp) from the test relay over a pseudo-terminal throttled to
// 38,400 baud, with the program's windows live on the offscreen platform:
// the main frame with its tree showing the device and its status bar, the
// cancel dialog installed, the channel's lamps and the status texts going
// through them as in the program. Compared with the time the line itself
// needs for the octets that crossed it both ways (11 bits an octet). Our
// goal: at most 1.10 times that plus the relay's turnaround (counted per
// exchange: the time an exchange of one fixed frame each way takes on the
// same line, less its own line time).
// And the read of a device that takes the first settings set's question and
// answers nothing more, over TCP: it ends at the first table the line lost.
// Our goal: the read asks that set alone (with the link's tries and the one
// asking again after them), not the sets of every table in turn: its time
// is one lost table's, "conjuntos_pedidos" against the
// "conjuntos_lectura_entera" a whole read asks.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "bench/qt/aplicacion_bench.h"
#include "app/arbol_sesiones.h"
#include "app/barra_estado.h"
#include "widgets/dlg_cancelar_qt.h"
#include "app/ventana_principal.h"
#include "comms/ErrorP30.h"
#include "comms/Proco30s.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "core/mensajes_ventana.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "sessions/peticiones_equipo.h"
#include "bench/protocol/rele/contadores_rele.h"
#include "tests/protocol/equipo_rele.h"

namespace {

using prueba::ReleProceso;


// Lamp messages seen by the frame's bar, to show they flowed.
class CuentaLamparas : public platform::Window {
 public:
  explicit CuentaLamparas(CVentanaPrincipal* marco) : marco_(marco) {}
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam l) override {
    if (id >= WM_LAMPARA_TX_ON && id <= WM_LAMPARA_RX_OFF) ++lamparas;
    if (id == WM_TEXTO_ESTADO) ++textos;
    return marco_->HandleMessage(id, w, l);
  }
  int64_t lamparas = 0;
  int64_t textos = 0;

 private:
  CVentanaPrincipal* marco_;
};

void BM_LecturaAjustesMarcoLPDF9900_38400(benchmark::State& state) {
  constexpr uint32_t kBaudios = 38400;
  Aplicacion();
  LimpiaErrorP30();
  ReiniciaEstadoEnlace();
  ReiniciaAreasAsdu();
  InicGestorInterno();
  prueba::RelojSinPausas reloj;
  FijaRelojComms(&reloj);
  USUARIO consulta;
  consulta.nivel_acceso = NIVEL_CONSULTA;
  FijaUsuarioActual(consulta);

  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(1000, 700);
  marco.show();
  // The frame stays the window the channel and the status texts reach; this
  // counts what passes on the way.
  CuentaLamparas cuenta(&marco);
  platform::SetMainWindow(cuenta.Create());

  prueba::EquipoEnRele equipo;
  const std::string fallo = equipo.Abre(prueba::kDirDatos + "/rele/LPDF9900.txt",
                                        prueba::kDirDatos + "/bench/LPDF9900.prp", "", ReleProceso::Linea::Pty, "COM36");
  if (!fallo.empty() || !equipo.rele().Orden("velocidad " + std::to_string(kBaudios))) {
    state.SkipWithError(fallo.empty() ? "the relay did not throttle" : fallo.c_str());
    platform::SetMainWindow(marco.handle());
    QuitaDlgCancelar();
    FijaRelojComms(nullptr);
    return;
  }
  // The device model reaches the line as a live session's does, and the tree
  // shows its session.
  LOGICAL_DEVICE* ld = equipo.ld();
  LISTA_PAR_EQ equipos{&equipo.equipo()};
  equipo.sesion().p_equipos = &equipos;
  std::snprintf(equipo.equipo().nombre, sizeof equipo.equipo().nombre, "%s", ld->clave_LD);
  std::vector<LOGICAL_DEVICE*> lds{ld};
  SESION_EXT ext{};
  ext.p_ses_int = &equipo.sesion();
  ext.p_lds = &lds;
  std::snprintf(ext.nombre_creacion, sizeof ext.nombre_creacion, "%s", "Banco");
  SESION_EXT* propia = ld->p_ses;
  ld->p_ses = &ext;
  ld->status_comms = COMMS_BIEN;
  platform::SendWindowMessage(marco.Arbol()->handle(), WM_SESION_CREADA, reinterpret_cast<platform::WParam>(&ext), 0);
  QApplication::processEvents();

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
  ContadoresRele total;
  LeeContadores(equipo.rele());
  reloj.Pausas();
  cuenta.lamparas = 0;
  cuenta.textos = 0;
  const int redibujos = marco.Barra()->Redibujos();
  for (auto _ : state) {
    const auto inicio = std::chrono::steady_clock::now();
    if (!PedirAjustes(ld, &ext, false, -1)) ++fallos;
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
  platform::SendWindowMessage(marco.Arbol()->handle(), WM_SESION_ELIMINADA, reinterpret_cast<platform::WParam>(&ext),
                              0);
  ld->p_ses = propia;
  equipo.sesion().p_equipos = nullptr;
  equipo.Cierra();
  platform::SetMainWindow(marco.handle());
  QuitaDlgCancelar();
  FijaRelojComms(nullptr);
  FijaUsuarioActual(USUARIO());
  const double n = static_cast<double>(state.iterations());
  const double linea_ms = (total.entrada + total.salida) / n * 11.0 * 1000.0 / kBaudios;
  const double meta_ms = 1.10 * linea_ms + total.intercambios / n * vuelta_ms;
  state.counters["octetos_ida"] = total.entrada / n;
  state.counters["octetos_vuelta"] = total.salida / n;
  state.counters["intercambios"] = total.intercambios / n;
  state.counters["lamparas"] = static_cast<double>(cuenta.lamparas) / n;
  state.counters["textos_estado"] = static_cast<double>(cuenta.textos) / n;
  state.counters["redibujos_barra"] = static_cast<double>(marco.Barra()->Redibujos() - redibujos) / n;
  state.counters["t_real_ms"] = real_ms / n;
  state.counters["t_linea_ms"] = linea_ms;
  state.counters["vuelta_ms"] = vuelta_ms;
  state.counters["t_meta_ms"] = meta_ms;
  state.counters["real/meta"] = real_ms / n / meta_ms;
  state.counters["pausas_ms"] = pausas_ms / n;
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_LecturaAjustesMarcoLPDF9900_38400)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LecturaAjustesMarcoEquipoMudo(benchmark::State& state) {
  Aplicacion();
  LimpiaErrorP30();
  ReiniciaEstadoEnlace();
  ReiniciaAreasAsdu();
  InicGestorInterno();
  prueba::RelojSinPausas reloj;
  FijaRelojComms(&reloj);
  USUARIO consulta;
  consulta.nivel_acceso = NIVEL_CONSULTA;
  FijaUsuarioActual(consulta);
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(1000, 700);
  marco.show();

  prueba::EquipoEnRele equipo;
  const std::string fallo = equipo.Abre(prueba::kDirDatos + "/rele/sesion_LPDF7200.txt",
                                        prueba::kDirPerfiles + "LPDF7200.prp", "", ReleProceso::Linea::TcpPrefijo);
  if (!fallo.empty()) {
    state.SkipWithError(fallo.c_str());
    QuitaDlgCancelar();
    FijaRelojComms(nullptr);
    return;
  }
  LOGICAL_DEVICE* ld = equipo.ld();
  LISTA_PAR_EQ equipos{&equipo.equipo()};
  equipo.sesion().p_equipos = &equipos;
  std::snprintf(equipo.equipo().nombre, sizeof equipo.equipo().nombre, "%s", ld->clave_LD);
  std::vector<LOGICAL_DEVICE*> lds{ld};
  SESION_EXT ext{};
  ext.p_ses_int = &equipo.sesion();
  ext.p_lds = &lds;
  std::snprintf(ext.nombre_creacion, sizeof ext.nombre_creacion, "%s", "Banco");
  SESION_EXT* propia = ld->p_ses;
  ld->p_ses = &ext;
  ld->status_comms = COMMS_BIEN;
  // The read that fails drops the link, and the entry's password cache
  // with it: the entry holds one of its own meanwhile.
  CCtlClave* clave_propia = equipo.equipo().p_ctl_clave;
  equipo.equipo().p_ctl_clave = new CCtlClave();

  // The set questions of a whole read, on the device that answers.
  PedirAjustes(ld, &ext, false, -1);
  auto conjuntos = [&]() {
    int n = 0;
    for (int tipo : equipo.rele().TiposAsduRecibidos()) n += tipo == 67 ? 1 : 0;
    return n;
  };
  const int todos = conjuntos();
  platform::DefaultRecordingUiHost().Clear();

  double real_ms = 0;
  int64_t pedidos = 0;
  int64_t fallos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    equipo.rele().Orden("tras 1 67 1 silencio siempre");
    equipo.rele().Registro();
    state.ResumeTiming();
    const auto inicio = std::chrono::steady_clock::now();
    if (PedirAjustes(ld, &ext, false, -1)) ++fallos;  // it must fail: nothing came
    real_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    state.PauseTiming();
    pedidos += conjuntos();
    equipo.rele().Orden("silencio 0");
    platform::DefaultRecordingUiHost().Clear();
    state.ResumeTiming();
  }
  ld->p_ses = propia;
  equipo.sesion().p_equipos = nullptr;
  delete equipo.equipo().p_ctl_clave;
  equipo.equipo().p_ctl_clave = clave_propia;
  equipo.Cierra();
  QuitaDlgCancelar();
  FijaRelojComms(nullptr);
  FijaUsuarioActual(USUARIO());
  const double n = static_cast<double>(state.iterations());
  state.counters["conjuntos_lectura_entera"] = todos;
  state.counters["conjuntos_pedidos"] = static_cast<double>(pedidos) / n;
  state.counters["t_real_ms"] = real_ms / n;
  state.counters["t_por_pregunta_ms"] = pedidos > 0 ? real_ms / static_cast<double>(pedidos) : 0.0;
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_LecturaAjustesMarcoEquipoMudo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
