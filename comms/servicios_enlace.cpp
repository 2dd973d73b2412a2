#include "comms/servicios_enlace.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "comms/CtlClave.h"
#include "comms/Proco30s.h"
#include "comms/clave_equipo.h"
#include "comms/dlg_cancelar.h"
#include "comms/guardadas_linea.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/respuestas_guardadas.h"
#include "core/LineaComandos.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/orden_bytes.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "platform/cancel_source.h"
#include "platform/ui_host.h"

namespace {

using namespace guardadas;

struct Areas {
  uint8_t tx[TAM_MAX_ASDU] = {};
  int n_tx = 0;
  uint8_t rx[kTamAreaRecepcion] = {};
  int l_rx = 0;
};

Areas& A() {
  static Areas areas;
  return areas;
}

// A wipe the compiler may not drop as a dead store.
void Borra(void* bytes, std::size_t n) {
  volatile uint8_t* p = static_cast<uint8_t*>(bytes);
  for (std::size_t i = 0; i < n; ++i) p[i] = 0;
}

// Fills the transmit area; false when the information does not fit an ASDU.
bool Llena(uint8_t type_id, uint8_t vsq, uint8_t cot, uint8_t dir, uint8_t fun, uint8_t inf, const uint8_t* info,
           int n_info) {
  Areas& a = A();
  if (n_info < 0 || n_info > MAX_OCTETOS_INFORMACION || (info == nullptr && n_info > 0)) {
    ASERCION_TEXTO(false, "lng_info <= 247");
    return false;
  }
  const uint8_t cabecera[TAM_CABECERA_ASDU] = {type_id, vsq, cot, dir, fun, inf};
  std::memcpy(a.tx, cabecera, sizeof cabecera);
  if (n_info > 0) std::memcpy(a.tx + TAM_CABECERA_ASDU, info, static_cast<std::size_t>(n_info));
  a.n_tx = TAM_CABECERA_ASDU + n_info;
  return true;
}

// Sends the first `longitud` octets of the transmit area with send/confirm;
// the link notes whether the device took the question. `quizas_tomada`, when
// given: unconfirmed by the device's restart, though a try before may have
// been taken (procome_30s_send_confirm_reintentos).
bool EnviaConAcuse(DatosCom* datos, uint8_t dir, int longitud, bool* quizas_tomada = nullptr) {
  if (quizas_tomada != nullptr) *quizas_tomada = false;
  const uint8_t fcb = FcbTramaNueva(datos, dir);
  const uint8_t* trama = nullptr;
  const int n = ConstruyeTramaVariable(dir, FUNCION_ENVIO_CONFIRMADO, 1, fcb, A().tx, longitud, &trama);
  if (n == 0) return false;
  const bool confirmada = procome_30s_send_confirm_reintentos(datos, trama, n, quizas_tomada);
  datos->debido.NotaPregunta(dir, confirmada, ErrorEnlace());
  return confirmada;
}

// A class 1 poll whose answer goes to the receive area.
bool Sondea(DatosCom* datos, uint8_t dir) {
  Areas& a = A();
  int l = 0;
  const bool ok = procome_30s_request_data_class_1(datos, dir, a.rx, sizeof a.rx, &l);
  a.l_rx = ok ? l : 0;
  return ok;
}

RESPUESTA_NO_PEDIDA& NoPedida() {
  static RESPUESTA_NO_PEDIDA respuesta;
  return respuesta;
}

// Notes the answer in the receive area as not the one asked for the
// question in the transmit area, whose answer is of TypeID `esperado`.
void NotaNoPedida(uint8_t esperado) {
  const Areas& a = A();
  uint8_t inf = a.tx[5];
  procome_30s_easdu_fija_inf(esperado, &inf);
  NoPedida() = {true, a.rx[0], a.l_rx >= 8 ? a.rx[5] : -1, esperado, inf};
}

// Whether the answer in the receive area is for the question in the
// transmit area: the expected TypeID, the question's INF where the table of
// expected ASDUs leaves the INF free, and the service's own test.
bool EsRespuestaPedida(uint8_t esperado, RespuestaPedida pedida) {
  const Areas& a = A();
  if (a.l_rx < 8 || a.n_tx < TAM_CABECERA_ASDU || a.rx[0] != esperado) return false;
  if (!procome_30s_easdu_fija_inf(esperado) && a.rx[5] != a.tx[5]) return false;
  return pedida == nullptr || pedida(a.rx, a.l_rx - 2, a.tx, a.n_tx);
}

// The number of the multi-message answer's message in the receive area; 0
// when it has no numbering octet.
uint8_t NumeroRecibido() {
  const Areas& a = A();
  return a.l_rx >= 9 ? static_cast<uint8_t>(a.rx[TAM_CABECERA_ASDU] & 0x7F) : 0;
}

// Listens, with no question, for the answer behind one that came for
// another question: on a line where an answer came late, the poll's own
// follows it, and a new poll would drop it with what came before its
// question. True with it in the receive area; false with ERRNACK when the
// device said it had nothing, else when nothing more came.
bool EscuchaRespuesta(DatosCom* datos) {
  Areas& a = A();
  a.l_rx = 0;
  for (int i = 0; i < 4; ++i) {
    const int r = procome_30s_escucha(datos);
    if (r == RX_VARIABLE) {
      int lv = 0;
      const uint8_t* v = UltimaTramaVariable(&lv);
      if (lv < 6 || v[1] > kTamAreaRecepcion) return false;
      a.l_rx = v[1];
      std::memcpy(a.rx, v + 6, static_cast<std::size_t>(a.l_rx));
      return true;
    }
    if (r == RX_FIJA && (UltimaTramaFija()[1] & 0x0F) == FUNCION_NACK_SIN_DATOS) {
      PonErrorEnlace(ERRNACK);
      return false;
    }
    if (r != RX_FIJA && r != RX_CARACTER_SIMPLE) break;
  }
  PonErrorEnlace(ERRTOUT);
  return false;
}


// Polls for the answer to the question just confirmed, into the receive
// area. A device with nothing yet (NACK 9) is polled again after a pause,
// `sondeos` polls in all: the question is never sent again, since the device
// took it and its answer may still come. An answer to another question is
// dropped; the answer behind it is listened for once, then the polls go on.
// In a multi-message answer, `tomados` of whose messages were taken and
// whose next is numbered `siguiente`, a copy of one taken is dropped too,
// and what follows it listened for; `tras_hueco`: the device dropped the
// answer's first message, so one numbered after it is the answer's.
// False with the link's reason: that of the last poll, ERRNACK when the
// device never had the answer, ERRAJENA when only answers to other
// questions came, ERRREINICIO when the device identified itself unasked (it
// restarted, and the question may be lost with what it held).
bool SondeaRespuesta(DatosCom* datos, uint8_t dir, uint8_t esperado, int sondeos, RespuestaPedida pedida,
                     uint8_t siguiente = 0, std::size_t tomados = 0, bool tras_hueco = false) {
  int sin_datos = 0;
  int ajenas = 0;
  bool escucha = false;
  bool escuchada = false;
  bool reinicio = false;
  auto falla = [&] {
    if (reinicio) PonErrorEnlace(ERRREINICIO);
    return false;
  };
  for (;;) {
    bool recibida = false;
    if (escucha) {
      escucha = false;
      escuchada = true;
      recibida = EscuchaRespuesta(datos);
      if (!recibida && ErrorEnlace() != ERRNACK) continue;  // nothing behind it: poll
    } else {
      recibida = Sondea(datos, dir);
    }
    if (recibida) {
      const bool pedida_ok = EsRespuestaPedida(esperado, pedida);
      // A copy of a message taken: the device said it again for a poll
      // tried again, and the poll's own answer follows the copies. A first
      // message not numbered 1 is what was left of another answer, unless
      // the device has just dropped the one it kept saying (the FCB moved
      // on, now or before this poll): then it follows the one dropped.
      const bool copia = pedida_ok && (EsCopia(NumeroRecibido(), siguiente, tomados) ||
                                       (siguiente == 1 && tomados == 0 && NumeroRecibido() != 1 &&
                                        !datos->debido.HayAbandono(dir) && !tras_hueco));
      if (pedida_ok && !copia) return true;
      // Another question's answer, or the rest of one that came before the
      // question: it may be an earlier records read's, which keeps it.
      if (!pedida_ok || tomados == 0) GuardaAjena(datos, dir);
      const Areas& a = A();
      TrazaPrintf("Se descarta una respuesta que no es la pedida: TypeID=%d, INF=%d (se espera TypeID=%d, INF=%d)",
                  a.rx[0], a.l_rx >= 8 ? a.rx[5] : -1, esperado, a.tx[5]);
      if (!pedida_ok) NotaNoPedida(esperado);
      if (!pedida_ok && datos->debido.NotaNoPedida(dir, esperado, a.rx[0])) {
        TrazaFallo("El equipo se identifica sin pregunta: se reinició", __FILE__, __LINE__);
        reinicio = true;
      }
      if (!OtraRespuestaSinUso(&ajenas)) {
        PonErrorEnlace(ERRAJENA);
        TrazaFallo("Ninguna respuesta es la pedida", __FILE__, __LINE__);
        return falla();
      }
      escucha = !escuchada || copia;
      continue;
    }
    if (ErrorEnlace() != ERRNACK) return falla();
    if (++sin_datos >= sondeos) {
      if (ajenas > 0) PonErrorEnlace(ERRAJENA);
      return falla();
    }
    TrazaPrintf("DDD:%d", sin_datos);
    EsperaAntesDeRepetir(datos, dir, PAUSA_SIN_DATOS_MS);
  }
}

// The first answer to a request a device without data may be asked again
// (`intentos` tries, as the settings reads are): one poll; a device with
// nothing yet gets a pause and one more poll, for an answer still on its
// way, then the same request again. Any other service polls
// SONDEOS_SIN_DATOS times and never asks again. `repetida`: the request went
// more than once, so the device may answer it twice.
bool SondeaOPideDeNuevo(DatosCom* datos, uint8_t dir, uint8_t esperado, int intentos, RespuestaPedida pedida,
                        bool* repetida) {
  if (intentos <= 1) return SondeaRespuesta(datos, dir, esperado, SONDEOS_SIN_DATOS, pedida);
  if (SondeaRespuesta(datos, dir, esperado, 1, pedida)) return true;
  for (int intento = 1; intento < intentos && ErrorEnlace() == ERRNACK; ++intento) {
    TrazaPrintf("DDD:%d", intento);
    EsperaAntesDeRepetir(datos, dir, PAUSA_SIN_DATOS_MS);
    if (SondeaRespuesta(datos, dir, esperado, 1, pedida)) return true;
    if (ErrorEnlace() != ERRNACK) return false;
    *repetida = true;
    if (!EnviaConAcuse(datos, dir, A().n_tx)) return false;
    if (SondeaRespuesta(datos, dir, esperado, 1, pedida)) return true;
  }
  return false;
}


// What the line reached instead of the device identified before: that
// device's identification, and the one that answered (see
// OtroEquipoEnLinea).
OTRO_EQUIPO_EN_LINEA& OtroEquipoNotado() {
  static OTRO_EQUIPO_EN_LINEA otro;
  return otro;
}

// Before the question waiting in the transmit area goes, a device that
// restarted, or one on a line that opened again (once what it owes was
// polled), has its link reset and identifies: the one rule of both, for
// every question. Behind a line that opened again the device may have been
// replaced: what the polls got is held until it says who it is, and one
// that identifies as another device than the one identified there before
// is asked nothing more (ERROTROEQUIPO). When it fails the question fails
// with its reason (after a restart the restart's, ERRREINICIO), and it goes
// again before the next one: after a line opened again until a device
// identifies there, never straight to whatever answers at the address;
// after a restart until the reset is confirmed. False when it failed.
bool IdentificaAntesDePregunta(DatosCom* datos, uint8_t dir) {
  // The identification's own questions (a password) go behind its reset.
  if (!datos->debido.ReinicioAntesDePregunta(dir) || datos->debido.Identificando(dir)) return true;
  if (datos->dir_en_linea != dir) return true;
  // Which of the table's states calls for them: a line opened again, a
  // device that restarted, or one that owed an answer past every bound,
  // reset like one that restarted, but whose failure is its silence.
  const FaseEnlace fase = datos->debido.Fase(dir);
  const bool reabierta = FaseReabierta(fase);
  const bool rendida = fase == FaseEnlace::Rendida;
  if (reabierta) {
    TrazaPrintf("La línea se abrió de nuevo: se reinicia el enlace del equipo %d antes de preguntar", dir);
  } else if (rendida) {
    TrazaPrintf("Se deja la respuesta que el equipo %d debía: se reinicia su enlace antes de preguntar", dir);
  } else {
    TrazaPrintf("El equipo %d se reinició: se reinicia su enlace y se identifica antes de preguntar", dir);
  }
  const std::string antes = IdentidadAnotada(datos, dir);
  PAR_EQ equipo;
  equipo.dir = dir;
  equipo.p_ctl_clave = datos->clave_en_linea;
  Areas pregunta = A();
  const RESPUESTA_NO_PEDIDA no_pedida = NoPedida();
  const int r = procome_30s_identifica(datos, &equipo, nullptr, 0);
  A() = pregunta;
  Borra(&pregunta, sizeof pregunta);
  NoPedida() = no_pedida;
  if (r == IDENTIFICA_HECHO) {
    const std::string ahora = IdentidadAnotada(datos, dir);
    if (antes.empty() || ahora == antes) return true;
    // The reset went to the other device: what the first one handed out
    // and still owes stays its own, held for it.
    datos->debido.TomaAbandono(dir);
    datos->debido.NotaOtroEquipo(dir);
    MantieneIdentidad(datos, dir, antes);
    // The question fails here, saying which device the line led to, and
    // that what the first handed out does not come meanwhile.
    TomaDejadas(datos, dir);
    OtroEquipoNotado() = {true, dir, antes, ahora};
    PonErrorEnlace(ERROTROEQUIPO);
    TrazaFallo("No se pregunta: en la línea se identifica otro equipo que el identificado antes", __FILE__, __LINE__);
    return false;
  }
  if (ErrorEnlace() != ERROTROEQUIPO) {
    datos->debido.IdentificacionFallida(dir);
    if (!reabierta && !rendida) {
      PonErrorEnlace(ERRREINICIO);
    } else if (ErrorEnlace() == ERR_ENLACE_OK || ErrorEnlace() == ERRNACK) {
      PonErrorEnlace(ERRTOUT);
    }
  }
  TrazaFallo("No se pregunta: el equipo no se identifica tras reiniciarse su enlace", __FILE__, __LINE__);
  return false;
}

// Another device than the one identified identified at the address on
// this line: nothing goes to it, and the exchange fails saying so.
bool OtroEquipoAlli(const DatosCom* datos, uint8_t dir) {
  if (!datos->debido.OtroEquipo(dir)) return false;
  PonErrorEnlace(ERROTROEQUIPO);
  TrazaFallo("No se pregunta: la línea lleva a otro equipo que el identificado", __FILE__, __LINE__);
  return true;
}


// A device that took its question and then was silent to every poll for
// its answer, or that answered its last exchange and then left the
// question unconfirmed, may be one that restarted: what it says first once
// it starts is its identification unasked, so what it holds is emptied now
// rather than at the next question, and the restart found there (Vacia) is
// the question's reason. Not after a records question, whose answer is
// owed and kept for the next asking, nor when the restart is known already.
// A device silent since an earlier failure costs its question no polls.
void VaciaTrasSilencio(DatosCom* datos, uint8_t dir) {
  const EnlaceDebido& d = datos->debido;
  if (RespuestaDeRegistros(A().tx[0]) || !d.VaciaTrasSilencio(dir, ErrorEnlace())) return;
  const uint32_t reinicios = d.Reinicios(dir);
  VaciaEnlace(datos, dir);
  PonErrorEnlace(d.Reinicios(dir) != reinicios ? ERRREINICIO : ERRTOUT);
}
// A question the device can answer again (a read) whose exchange met the
// device's restart, or a line that opened again under it and left it
// unsent, is asked again: the next exchange resets the device's link and
// takes its identification first (IdentificaAntesDePregunta). Up to
// MAX_REINICIOS_PREGUNTA restarts; past them, or when the device does not
// come back, the restart is the question's reason. Never after a cancel,
// nor to another device, nor once an answer came in part (ERRSECUENCIA):
// the question went and was answered, and what came of it was given.
template <typename F>
bool PreguntaHastaTrasReinicios(DatosCom* datos, uint8_t dir, F pregunta) {
  int reinicios = 0;
  for (;;) {
    // A question that was to go behind the reset and the identification,
    // and failed with them still to go, met their failure: it is not asked
    // again as one a line that opened again left unsent.
    const bool identificaba = datos->debido.ReinicioAntesDePregunta(dir);
    if (pregunta()) return true;
    if (EsperaCancelada() || ErrorEnlace() == ERROTROEQUIPO || ErrorEnlace() == ERRSECUENCIA) return false;
    VaciaTrasSilencio(datos, dir);
    // A line whose far end went with the question is opened again now, not
    // at the next question: the question it lost is then asked again, once
    // the device behind it is reset and identified.
    const bool caida = LineaCerrada(datos);
    if (caida) {
      const uint16_t motivo = ErrorEnlace();
      AbreLinea(datos);
      PonErrorEnlace(motivo);
    }
    const bool reinicio = ErrorEnlace() == ERRREINICIO;
    // What the failure is to the link, the table says what follows: the
    // far end closed the line under the question (and it did not open again
    // yet, or it opened again and the device is still to identify), and the
    // next asking opens it, paced by the line's tries, and identifies the
    // device first; the question met the restart, or a line opened again,
    // and goes again behind the reset; or it went behind them and met their
    // failure, which is its reason.
    EventoEnlace evento = reinicio ? EventoEnlace::ReinicioEnPregunta : EventoEnlace::PreguntaFallida;
    if (caida && !reinicio) {
      evento = EventoEnlace::LineaCaida;
    } else if (identificaba && !reinicio) {
      evento = EventoEnlace::ResetFallido;
    }
    // Only the device the line is in place for is asked again: another
    // address's line left is no question of this one's.
    if (!reinicio && datos->dir_en_linea != dir) return false;
    if (!datos->debido.PreguntaDeNuevoTrasReinicio(dir, &reinicios, evento)) return false;
    TrazaPrintf(reinicio ? "El equipo %d se reinició: se le pregunta de nuevo tras reiniciar su enlace"
                         : "La línea se abrió de nuevo: se pregunta de nuevo al equipo %d tras identificarlo",
                dir);
  }
}

// A line whose far end went is opened again for the address's question,
// tried as often as a question is, paced as its tries: each attempt counts
// as a frame to the address that failed. A cancel stops it. False when it
// cannot be.
bool AbreLineaConIntentos(DatosCom* datos, uint8_t dir) {
  uint32_t pausa = 0;
  const int intentos = std::max(1, IntentosPregunta(datos, &pausa));
  for (int i = 0; !AbreLinea(datos); ++i) {
    datos->debido.NotaTrama(dir, ObtenRelojComms().AhoraMs());
    if (i + 1 >= intentos || EsperaCancelada()) return false;
    TrazaPrintf("La línea no se abre: se intenta de nuevo dentro de %d ms", static_cast<int>(pausa));
    EsperaAntesDeRepetir(datos, dir, pausa);
  }
  return true;
}

// An exchange starts: what an earlier failed one left in the device goes
// first, and until it ends well the address counts as one to empty. While
// an answer of the address is still missing (its polls keep the FCB) no new
// question goes: it would toggle the FCB and the device would drop that
// answer. False then, with the device counted as not answering: the
// question was not sent and the FCB did not move.
bool EmpiezaIntercambio(DatosCom* datos, uint8_t dir) {
  NoPedida() = {};
  datos->debido.EmpiezaPregunta(dir);
  // A line whose far end went since the last exchange is opened again
  // now, so that the device behind it is identified before anything else
  // goes to it. One that cannot be is a device that does not answer, and
  // nothing it owes is given up.
  if (!AbreLineaConIntentos(datos, dir)) {
    PonErrorEnlace(ERRTOUT);
    TrazaFallo("No se pregunta: la línea no se abre", __FILE__, __LINE__);
    return false;
  }
  DebidaAlReabrir(datos, dir);
  if (OtroEquipoAlli(datos, dir)) return false;
  VaciaEnlace(datos, dir);
  if (!IdentificaAntesDePregunta(datos, dir)) return false;
  datos->debido.AbreIntercambio(dir);
  if (datos->debido.Ante(dir, EventoEnlace::Pregunta).accion != AccionEnlace::Sondea) return true;
  // The reason is what the last poll for it met: nothing, or an answer
  // spoiled on the way.
  const uint16_t e = ErrorEnlace();
  if (e == ERR_ENLACE_OK || e == ERRNACK || e == ERRAJENA) PonErrorEnlace(ERRTOUT);
  TrazaFallo("No se pregunta: falta una respuesta anterior del equipo", __FILE__, __LINE__);
  return false;
}

// A settings set's read (ASDU 67): its answer is what a send keeps to put
// the device back, and what the set it sends is built on.
bool LecturaConjuntoAjustes(uint8_t type_id) {
  return type_id == 67;
}


// The selections of records not handed out yet: the first (130), the last
// (131), all (132). The device gives each such record once.
bool SeleccionPendientes(uint8_t seleccion) {
  return seleccion == 130 || seleccion == 131 || seleccion == 132;
}

// What the last multi-message read of records left (see
// RespuestaGuardadaCortada, RegistrosEntregadosPerdidos).
struct EstadoRegistros {
  bool cortada = false;
  bool perdidos = false;
  bool cancelada = false;
  std::vector<std::pair<uint32_t, uint32_t>> huecos;
  RegistrosDeOtraLectura anterior;
};

EstadoRegistros& Registros() {
  static EstadoRegistros estado;
  return estado;
}

// The emptying of VaciaEnlace: what the device still holds goes to the open
// kept answers of the address and to `propia`, the read's own, each message
// to its question's. While an answer is missing the polls keep the FCB, so
// that the device says it again. Copies and what belongs to none count
// toward the bound.
bool Vacia(DatosCom* datos, uint8_t dir, RespuestaRegistros* propia) {
  if (datos == nullptr || (!datos->debido.QuedaPorVaciar(dir) && !RespuestaPendiente(datos, dir))) return false;
  datos->debido.CierraIntercambio(dir);
  TrazaPrintf("Se vacía lo que el equipo guarda de un intercambio fallido (dir=%d)", dir);
  AplicaAbandono(datos, dir, propia);
  // Polls of one try: what comes is dropped anyway, and a device that does
  // not answer costs one wait, not the retries of a question.
  bool anadidos = false;
  Vaciado vaciado;
  const uint32_t rendidas = datos->debido.Rendidas(dir);
  for (bool sigue = true; sigue;) {
    // A cancel leaves what is still to come in the device, and its answer
    // still owed.
    if (EsperaCancelada()) break;
    const int r = procome_30s_sondeo_unico(datos, dir);
    // The answer owed was given up: the device is taken to have dropped
    // everything, and its link's reset is next. Nothing more is polled.
    if (datos->debido.Rendidas(dir) != rendidas) break;
    Anadido anadido = Anadido::Ajeno;
    if (r == RX_VARIABLE) {
      int lv = 0;
      const uint8_t* v = UltimaTramaVariable(&lv);
      anadido = AnadeAAbiertas(datos, dir, propia, v, lv);
      if (anadido == Anadido::Anadido) {
        anadidos = true;
      } else if (anadido == Anadido::Ajeno) {
        TrazaPrintf("Se descarta una respuesta de un intercambio fallido: TypeID=%d", lv > 6 ? v[6] : -1);
        // No question asks for an identification here: the device says
        // it restarted, and is reset before its next question.
        if (lv > 6 && datos->debido.NotaNoPedida(dir, 0, v[6])) {
          TrazaFallo("El equipo se identifica sin pregunta: se reinició", __FILE__, __LINE__);
        }
      }
    }
    const bool respuesta = r == RX_VARIABLE || r == RX_FIJA;
    const bool esperando =
        !respuesta && (!Abiertas(datos, dir, propia).empty() || RespuestaPendiente(datos, dir));
    sigue = vaciado.TrasSondeo(respuesta, r == RX_FIJA, anadido == Anadido::Anadido, AcdUltimaRespuesta(), esperando);
  }
  AplicaAbandono(datos, dir, propia);
  Limpia(&ListaGuardadas(datos));
  DejaLoQueSePidaDeNuevo(datos, dir, propia);
  NotaRespuestaDebida(datos, dir);
  return anadidos;
}

// An exchange ends: the device holds nothing more for it when it ended well,
// answered whole (a refusal too), or refused the frame as busy; after a lost,
// spoiled or foreign answer, or polls it had no data for yet, it may. Its
// answer still missing is owed only when a records read keeps it.
template <typename T>
T TerminaIntercambio(DatosCom* datos, uint8_t dir, bool bien, T resultado) {
  const bool respondio = bien || NadaRetenidoTrasFallo(ErrorEnlace());
  if (respondio) datos->debido.CierraIntercambio(dir);
  datos->debido.NotaFinIntercambio(dir, respondio);
  DejaLoQueSePidaDeNuevo(datos, dir);
  return resultado;
}

// The question in the transmit area went (the device may have taken it),
// and the line's far end went before its answer came: the line had opened
// `reaperturas` times as the question went. Opened again, it is polled for
// what the device owes before the device's link is reset: an answer to the
// question (its TypeID, the INF where the table of expected ASDUs leaves it
// free) that came whole is held until the device identifies as the one
// asked, and is then the question's, in the receive area (true). A question
// that changes the device is never sent again for it. Nothing taken, the
// failure stays the exchange's; another device there says so.
bool RespuestaTrasLineaCaida(DatosCom* datos, uint8_t dir, uint8_t esperado, uint32_t reaperturas) {
  const uint16_t motivo = ErrorEnlace();
  if (!AbreLineaConIntentos(datos, dir) || datos->debido.Reaperturas() == reaperturas) {
    PonErrorEnlace(motivo);
    return false;
  }
  TrazaPrintf("La línea se cerró antes de la respuesta: se sondea en la línea abierta de nuevo (dir=%d)", dir);
  const Areas pregunta = A();
  const bool llegada = SondeaRespuesta(datos, dir, esperado, SONDEOS_SIN_DATOS, nullptr);
  const Areas respuesta = A();
  A() = pregunta;
  const bool identificado = IdentificaAntesDePregunta(datos, dir);
  if (!llegada || !identificado) {
    if (ErrorEnlace() != ERROTROEQUIPO) PonErrorEnlace(motivo);
    return false;
  }
  TrazaPrintf("La respuesta a la pregunta llegó en la línea abierta de nuevo: el equipo la tomó");
  A() = respuesta;
  PonErrorEnlace(ERR_ENLACE_OK);
  return true;
}

// The answer in the receive area passes the expected-ASDU check.
bool Comprueba() {
  const Areas& a = A();
  return a.l_rx >= 8 && procome_30s_ts_easdu(a.rx, a.l_rx - 2) == 0;
}

// Copies the answer's information octets; false when they do not fit.
bool CopiaInformacion(uint8_t* destino, int tam_destino, int* n_destino) {
  int n = 0;
  const uint8_t* info = InformacionRecibida(&n);
  if (n_destino != nullptr) *n_destino = 0;
  if (destino == nullptr) return true;
  if (n > tam_destino) {
    ASERCION_TEXTO(false, "lng_info <= tam_destino");
    return false;
  }
  if (n > 0) std::memcpy(destino, info, static_cast<std::size_t>(n));
  if (n_destino != nullptr) *n_destino = n;
  return true;
}

// Send with confirmation, class 1 polls for the answer of the question's
// TypeID, the answer checked and copied.
bool EnviaYPideUno(DatosCom* datos, uint8_t dir, uint8_t* destino, int tam_destino, int* n_destino) {
  if (n_destino != nullptr) *n_destino = 0;
  const bool ok = EmpiezaIntercambio(datos, dir) && EnviaConAcuse(datos, dir, A().n_tx) &&
                  SondeaRespuesta(datos, dir, A().tx[0], SONDEOS_SIN_DATOS, nullptr) && Comprueba() &&
                  CopiaInformacion(destino, tam_destino, n_destino);
  return TerminaIntercambio(datos, dir, ok, ok);
}

// Ends a service whose device goes on sending what the service cannot use;
// what came before is in the trace already.
bool Exceso(const char* texto, int linea) {
  PonErrorEnlace(ERREXCESO);
  TrazaFallo(texto, __FILE__, linea);
  return false;
}

void MensajeAviso(const char* texto) {
  TrazaPrintf("MESSAGEBOX===> %s", texto);
  platform::MessageBoxRequest caja;
  caja.owner = platform::MainWindow();
  caja.text = texto;
  caja.caption = "Warning";
  caja.style = MB_OK;
  platform::CurrentUiHost().ShowMessageBox(caja);
}

// The progress of a multi-message answer, by the request's TypeID and INF.
void MuestraProgreso(uint8_t type_id, uint8_t inf, SegmentoRecibido segmento, int factor_tam, bool primero,
                     const uint8_t* info, int n_info, uint32_t almacenados, int mensajes, long* total) {
  const uint8_t* carga = info + 1;
  const int n_carga = n_info - 1;
  if ((type_id == 179 && inf == 12) || ((type_id == 80 || type_id == 229) && inf == 1)) {
    if (primero && n_carga >= 4) *total = static_cast<long>(Lee32(carga));
    TextoEstado(static_cast<int>(almacenados), static_cast<int>(*total), "");
  } else if (type_id == 179 && inf == 102) {
    TextoEstado(static_cast<int>(almacenados), -1, "");
  } else if (type_id == 179 && inf == 100) {
    if (segmento == RecogeSinPrimerOcteto) {
      if (primero && n_info >= 32) *total = static_cast<long>(Lee16(info + 30)) * factor_tam;
      TextoEstado(static_cast<int>(almacenados), static_cast<int>(*total), "");
    } else {
      if (primero && n_carga >= 4) *total = static_cast<long>(Lee32(carga) & 0x7FFF);
      TextoEstado(mensajes, static_cast<int>(*total), "");
    }
  } else if (type_id == 72 || type_id == 78 || type_id == 79 || type_id == 123 || type_id == 226) {
    TextoEstado(-1, -1, Formato(TraduceFormato("%d bytes recibidos"), static_cast<int>(almacenados)).c_str());
  }
}

uint8_t SiguienteNumero(uint8_t numero) {
  const uint8_t siguiente = static_cast<uint8_t>((numero + 1) & 0x7F);
  return siguiente == 0 ? 1 : siguiente;
}

// The CIN's position within the information octets, by the answer's TypeID.
int PosicionCIN(const uint8_t* asdu) {
  switch (asdu[0]) {
    case 68: return 1;
    case 110: return asdu[1] * 4;
    case 111: return asdu[1] * 5;
    case 112:
    case 113:
    case 121: return asdu[1] * 3;
    case 120: return 2;
    default: return 0;
  }
}

void CopiaTextoComando(const char* texto, uint8_t destino[TAM_CLAVE_EQUIPO]) {
  std::memset(destino, 0, TAM_CLAVE_EQUIPO);
  if (texto != nullptr) std::memcpy(destino, texto, strnlen(texto, TAM_CLAVE_EQUIPO));
}

// A signal write's CIN, shown when it refuses.
int ResultadoEscritura(int cin, uint16_t num_senial, bool digital) {
  if (cin == CIN_HECHO) return 0;
  // Only the reason is a text of the language files; the signal is added to it.
  const char* sufijo = digital ? "sd" : "sa";
  switch (cin) {
    case CIN_NO_SE_INTERPRETA:
    case CIN_NO_SE_DISPONE:
    case CIN_EN_SITUACION_PEDIDA:
    case CIN_LOGICA_NO_PERMITE:
    case CIN_ERROR_SIN_DETERMINAR:
      MensajeBox("%s, %s=%d", Traduce(TextoCIN(cin)), sufijo, num_senial);
      break;
    default:
      MensajeBox(TraduceFormato("Error 'default', CIN=%d, %s=%d"), cin, sufijo, num_senial);
      break;
  }
  return 1;
}

bool PeticionMultiMensaje(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot, uint8_t dir, uint8_t fun,
                          uint8_t inf, const uint8_t* info, int n_info, uint8_t* destino, uint32_t lng_reservada,
                          uint32_t* lng_recibida, SegmentoRecibido segmento, uint8_t type_id_esperado,
                          bool cancelable, int factor_tam, int intentos, RespuestaPedida pedida);
bool PeticionUrgenteMultiMensaje(DatosCom* datos, uint8_t dir, uint8_t* destino, uint32_t tam_destino,
                                 uint32_t* lng_recibida, uint8_t type_id_esperado);
int ResultadoOrden(DatosCom* datos, uint8_t dir, uint8_t* destino, int tam_destino);

}  // namespace

int MiraEquipoTrasLineaCaida(DatosCom* datos, uint8_t dir, int resultado) {
  if (datos == nullptr || ErrorEnlace() != ERRTOUT || !LineaCerrada(datos)) return resultado;
  TrazaPrintf("La línea se cerró bajo la orden: se abre de nuevo para ver qué equipo hay en ella");
  // The order in the transmit area went: what came whole of its answer on
  // the line opened again is held until the device identifies, and is the
  // order's when it is the device asked (the order never goes again).
  if (!RespuestaTrasLineaCaida(datos, dir, A().tx[0], datos->debido.Reaperturas())) {
    return TerminaIntercambio(datos, dir, false, resultado);
  }
  return ResultadoOrden(datos, dir, nullptr, 0);
}

const RESPUESTA_NO_PEDIDA& RespuestaNoPedida() {
  return NoPedida();
}

const OTRO_EQUIPO_EN_LINEA& OtroEquipoEnLinea() {
  return OtroEquipoNotado();
}

void OlvidaOtroEquipoEnLinea() {
  OtroEquipoNotado() = OTRO_EQUIPO_EN_LINEA{};
}

const uint8_t* AsduTransmision(int* longitud) {
  if (longitud != nullptr) *longitud = A().n_tx;
  return A().tx;
}

const uint8_t* AsduRecepcion(int* longitud) {
  if (longitud != nullptr) *longitud = A().l_rx;
  return A().rx;
}

const uint8_t* InformacionRecibida(int* longitud) {
  const Areas& a = A();
  if (longitud != nullptr) *longitud = a.l_rx >= 8 ? a.l_rx - 8 : 0;
  return a.rx + TAM_CABECERA_ASDU;
}

void ReiniciaAreasAsdu() {
  A() = Areas{};
  OlvidaRespuestasGuardadas();
  OlvidaOtroEquipoEnLinea();
}

bool VaciaEnlace(DatosCom* datos, uint8_t dir) {
  if (datos == nullptr) return false;
  // What is still coming of the answers of failed records reads of the
  // address is kept with them.
  return Vacia(datos, dir, nullptr);
}

const std::vector<std::pair<uint32_t, uint32_t>>& HuecosRespuestaCortada() {
  return Registros().huecos;
}

const RegistrosDeOtraLectura& RegistrosDeLecturaAnterior() {
  return Registros().anterior;
}

bool RespuestaGuardadaCortada() {
  return Registros().cortada;
}

bool RegistrosEntregadosPerdidos() {
  return Registros().perdidos;
}

bool LecturaRegistrosCancelada() {
  return Registros().cancelada;
}

uint32_t RecogeSinPrimerOcteto(const uint8_t* carga, int n, int /*num_mensaje*/, uint8_t* destino,
                               uint32_t* almacenados) {
  if (n > 1) {
    std::memcpy(destino + *almacenados, carga + 1, static_cast<std::size_t>(n - 1));
    *almacenados += static_cast<uint32_t>(n - 1);
  }
  return *almacenados;
}

const char* TextoCIN(int cin) {
  switch (cin) {
    case CIN_HECHO: return "";
    case CIN_NO_SE_INTERPRETA: return TEXTO_ENTORNO("No se interpreta la accion");
    case CIN_NO_SE_DISPONE: return TEXTO_ENTORNO("No se dispone del elemento");
    case CIN_EN_SITUACION_PEDIDA: return TEXTO_ENTORNO("Elemento en situacion pedida");
    case CIN_LOGICA_NO_PERMITE: return TEXTO_ENTORNO("La logica no permite el mando");
    case CIN_ERROR_SIN_DETERMINAR: return TEXTO_ENTORNO("Error sin determinar");
    default: return "Error 'default'";
  }
}

bool procome_30s_envio_con_acuse(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot, uint8_t dir,
                                 uint8_t fun, uint8_t inf, const uint8_t* info, int n_info) {
  TrazaPrintf("\t\t\t\tprocome_30s_envio_con_acuse()");
  if (!Llena(type_id, vsq, cot, dir, fun, inf, info, n_info)) return false;
  const bool ok = EmpiezaIntercambio(datos, dir) && EnviaConAcuse(datos, dir, A().n_tx);
  return TerminaIntercambio(datos, dir, ok, ok);
}

bool procome_30s_envio_sin_respuesta(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot, uint8_t dir,
                                     uint8_t fun, uint8_t inf, const uint8_t* info, int n_info) {
  TrazaPrintf("\t\t\t\tprocome_30s_envio_sin_respuesta()");
  if (!Llena(type_id, vsq, cot, dir, fun, inf, info, n_info)) return false;
  const uint8_t* trama = nullptr;
  const int n = ConstruyeTramaVariable(dir, FUNCION_ENVIO_SIN_RESPUESTA, 0, 1, A().tx, A().n_tx, &trama);
  if (n > 0) procome_30s_envia_trama(datos, trama, n, 0);
  return true;
}

bool procome_30s_envio_urgente_mono_con_confirmacion(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot,
                                                     uint8_t dir, uint8_t fun, uint8_t inf, const uint8_t* info,
                                                     int n_info, uint8_t* destino, int tam_destino, int* n_destino) {
  TrazaPrintf("\t\t\t\tprocome_30s_envio_urgente_mono_con_confirmacion(ASDU=%d, 0X%02X)", type_id, inf);
  if (!Llena(type_id, vsq, cot, dir, fun, inf, info, n_info)) return false;
  return EnviaYPideUno(datos, dir, destino, tam_destino, n_destino);
}

int procome_30s_envio_urgente_mono_con_confirmacion_ycin(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot,
                                                         uint8_t dir, uint8_t fun, uint8_t inf, const uint8_t* info,
                                                         int n_info, uint8_t* destino, int tam_destino) {
  TrazaPrintf("\t\t\t\tprocome_30s_envio_urgente_mono_con_confirmacion_ycin(ASDU=%d, 0X%02X)", type_id, inf);
  if (!Llena(type_id, vsq, cot, dir, fun, inf, info, n_info)) return 1;
  if (!EmpiezaIntercambio(datos, dir)) return TerminaIntercambio(datos, dir, false, 1);
  const uint32_t reaperturas = datos->debido.Reaperturas();
  if ((!EnviaConAcuse(datos, dir, A().n_tx) || !SondeaRespuesta(datos, dir, type_id, SONDEOS_SIN_DATOS, nullptr)) &&
      !RespuestaTrasLineaCaida(datos, dir, type_id, reaperturas)) {
    return TerminaIntercambio(datos, dir, false, 1);
  }
  return ResultadoOrden(datos, dir, destino, tam_destino);
}

namespace {

// The result of an order (or a signal write) whose answer is in the receive
// area, as procome_30s_envio_urgente_mono_con_confirmacion_ycin gives it.
int ResultadoOrden(DatosCom* datos, uint8_t dir, uint8_t* destino, int tam_destino) {
  // An answer of the request's own type that differs only by its cause of
  // transmission is the device's refusal: that cause goes back with the CIN.
  int cot_rechazo = 0;
  if (!Comprueba()) {
    const Areas& a = A();
    if (destino != nullptr || procome_30s_ts_easdu(a.rx, a.l_rx - 2) != 2) return TerminaIntercambio(datos, dir, true, 1);
    cot_rechazo = a.rx[2];
    TrazaPrintf("COT de vuelta=%02XH", cot_rechazo);
  }
  if (destino != nullptr) return TerminaIntercambio(datos, dir, true, CopiaInformacion(destino, tam_destino, nullptr) ? 0 : 1);
  int n = 0;
  const uint8_t* respuesta = InformacionRecibida(&n);
  const int posicion = PosicionCIN(A().rx);
  if (posicion >= n) {
    ASERCION_TEXTO(false, "posicion CIN < lng_info");
    return TerminaIntercambio(datos, dir, true, 1);
  }
  const int cin = respuesta[posicion];
  TrazaPrintf("CIN de vuelta=%02XH", cin);
  return TerminaIntercambio(datos, dir, true, cin | cot_rechazo << 8);
}

}  // namespace

int procome_30s_envio_urgente_mono_con_confirm_datos(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot,
                                                     uint8_t dir, uint8_t fun, uint8_t inf, const uint8_t* info,
                                                     int n_info, uint8_t* destino, int tam_destino, int* n_destino) {
  TrazaPrintf("\t\t\t\tprocome_30s_envio_urgente_mono_con_confirm_datos(ASDU=%d, 0X%02X)", type_id, inf);
  if (n_destino != nullptr) *n_destino = 0;
  if (!Llena(type_id, vsq, cot, dir, fun, inf, info, n_info)) return 1;
  if (!EmpiezaIntercambio(datos, dir) || !EnviaConAcuse(datos, dir, A().n_tx)) {
    return TerminaIntercambio(datos, dir, false, 1);
  }
  int sin_uso = 0;
  while (AcdUltimaRespuesta()) {
    if (!Sondea(datos, dir)) return TerminaIntercambio(datos, dir, false, 1);
    if (EsRespuestaPedida(type_id, nullptr)) {
      return TerminaIntercambio(datos, dir, true, CopiaInformacion(destino, tam_destino, n_destino) ? 0 : 1);
    }
    if (!OtraRespuestaSinUso(&sin_uso)) {
      Exceso("El equipo no deja de enviar respuestas de otro tipo", __LINE__);
      return TerminaIntercambio(datos, dir, false, 1);
    }
  }
  return TerminaIntercambio(datos, dir, true, 1);
}

bool procome_30s_peticion_datos_mono_mensaje(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot, uint8_t dir,
                                             uint8_t fun, uint8_t inf, const uint8_t* info, int n_info,
                                             uint8_t* destino, int tam_destino, int* n_destino) {
  TrazaPrintf("\t\t\t\tprocome_30s_peticion_datos_mono_mensaje(ASDU=%d, 0X%02X)", type_id, inf);
  return PreguntaHastaTrasReinicios(datos, dir, [&] {
    return Llena(type_id, vsq, cot, dir, fun, inf, info, n_info) &&
           EnviaYPideUno(datos, dir, destino, tam_destino, n_destino);
  });
}

bool procome_30s_peticion_datos_mono_multi_mensaje(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot,
                                                   uint8_t dir, uint8_t fun, uint8_t inf, const uint8_t* info,
                                                   int n_info, uint8_t* destino, uint32_t lng_reservada,
                                                   uint32_t* lng_recibida, SegmentoRecibido segmento,
                                                   uint8_t type_id_esperado, bool cancelable, int factor_tam,
                                                   int intentos, RespuestaPedida pedida) {
  // A records read asked again (the device restarted, or the line opened
  // again) keeps what its failed asking said: records the device handed
  // out, or held, may be lost with the restart, whatever the asking again
  // gives.
  int preguntas = 0;
  bool perdidos = false;
  const bool ok = PreguntaHastaTrasReinicios(datos, dir, [&] {
    if (preguntas++ > 0) perdidos = perdidos || Registros().perdidos;
    return PeticionMultiMensaje(datos, type_id, vsq, cot, dir, fun, inf, info, n_info, destino, lng_reservada,
                                lng_recibida, segmento, type_id_esperado, cancelable, factor_tam, intentos, pedida);
  });
  if (perdidos) Registros().perdidos = true;
  return ok;
}

namespace {

// One asking of procome_30s_peticion_datos_mono_multi_mensaje.
bool PeticionMultiMensaje(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot, uint8_t dir, uint8_t fun,
                          uint8_t inf, const uint8_t* info, int n_info, uint8_t* destino, uint32_t lng_reservada,
                          uint32_t* lng_recibida, SegmentoRecibido segmento, uint8_t type_id_esperado,
                          bool cancelable, int factor_tam, int intentos, RespuestaPedida pedida) {
  TrazaPrintf(">>>>>>Entrada en %s / %s / %d", __FILE__, __func__, __LINE__);
  uint32_t recibida = 0;
  if (lng_recibida == nullptr) lng_recibida = &recibida;
  *lng_recibida = 0;
  // The answer starts afresh: what an earlier asking of the read gave is
  // in what is kept of it, never twice in the destination.
  if (segmento != nullptr && destino != nullptr) {
    uint32_t ninguno = 0;
    segmento(nullptr, 0, 0, destino, &ninguno);
  }
  if (!Llena(type_id, vsq, cot, dir, fun, inf, info, n_info)) return false;
  const int sondeos = intentos > 0 ? intentos : SONDEOS_SIN_DATOS;
  // A settings set's read whose question went unconfirmed polls for its
  // answer all the same: the device may have taken it. Its answer is never
  // owed nor kept: the device gives it again, so every read asks it.
  const bool conjunto_ajustes = intentos > 0 && LecturaConjuntoAjustes(type_id);
  Registros() = EstadoRegistros{};
  const uint32_t rendidas = datos->debido.Rendidas(dir);
  // Records are handed out once. Every message of their answer taken is
  // kept: when the read fails, for the next read of the same records,
  // whichever selection of pending ones it makes; a read whose records were
  // kept takes them, instead of asking for records the device gave already.
  const bool registros = RespuestaDeRegistros(type_id) && type_id == type_id_esperado && !cancelable &&
                         n_info >= 1 && SeleccionPendientes(info[0]);
  RespuestaRegistros propia;
  propia.dir = dir;
  propia.pregunta.assign(A().tx, A().tx + A().n_tx);
  const std::vector<uint8_t> pregunta = propia.pregunta;
  propia.esperado = type_id_esperado;
  // A records read keeps the window alive through its waits, which a silent
  // device makes long, with the cancel dialog: a cancel fails it.
  const bool dialogo = cancelable || (RespuestaDeRegistros(type_id) && !platform::CancelIsOpen());
  if (dialogo) AbreDlgCancelar(1);
  // A read inside an exchange that stands under the dialog (a settings read
  // or send) ends at its cancel too.
  const bool vigilada = platform::CancelIsOpen();
  auto cancelada_ya = [&] { return vigilada && platform::CancelRequested(); };
  bool libre = EmpiezaIntercambio(datos, dir);
  // What another device at the same end point and address handed out was
  // given up when this one identified (before this read too, on a line
  // that opened again): the read says records may be lost.
  const bool dejadas = registros && TomaDejadas(datos, dir);
  // A kept answer is taken with what came of it; with nothing yet, while
  // its polls still keep their FCB (a new question would make the device
  // drop it).
  if (registros) AplicaAbandono(datos, dir, nullptr);
  RespuestaRegistros* en_almacen = registros ? BuscaRespuestaGuardada(datos, dir, propia.pregunta) : nullptr;
  // What was kept for the question, closed before anything of it came,
  // though the device may have handed records out for it: they are gone,
  // and this read says so as it takes what else was kept of those records,
  // or asks the device afresh (and so does it for one that its own answer
  // closes).
  bool perdida_sin_nada = false;
  while (en_almacen != nullptr && PerdidaSinNada(*en_almacen)) {
    TrazaPrintf("La respuesta guardada para la pregunta se cerró sin nada de ella");
    perdida_sin_nada = true;
    SacaRespuestaGuardada(datos, en_almacen);
    en_almacen = BuscaRespuestaGuardada(datos, dir, propia.pregunta);
  }
  const bool guardada = en_almacen != nullptr && (!en_almacen->mensajes.empty() ||
                                                  (RespuestaPendiente(datos, dir) && Abierta(*en_almacen)));
  if (guardada) {
    propia = SacaRespuestaGuardada(datos, en_almacen);
    // Kept for another selection of the same records: what is still to come
    // of it answers that question, which the polls test it against.
    std::copy(propia.pregunta.begin(), propia.pregunta.end(), A().tx);
  }
  // Records handed out to an earlier read of another selection come first,
  // once; unless their answer answers this read's selection too (an "all
  // pending" one answers every one), the read asks its own after them. The
  // read says what it shows beyond its selection.
  bool pide_propia = guardada && !ContestaSeleccion(propia.pregunta, pregunta);
  const bool de_otra_seleccion = guardada && propia.pregunta != pregunta;
  // That answer, whole, while the read's own goes: a read that fails giving
  // nothing keeps it again for the next one.
  RespuestaRegistros anterior;
  bool hay_anterior = false;
  // A new question answers after those asked before it.
  if (registros && propia.orden == 0) propia.orden = NuevoOrden();
  bool descartada = false;  // nothing is kept for the question: the device never took it, or refused it
  bool aviso = false;       // records the device handed out may not have come
  bool no_enviada = false;  // the device still owed an earlier answer: nothing was asked
  if (guardada) TrazaPrintf("Se toma la respuesta guardada para la pregunta: %d mensajes", static_cast<int>(propia.mensajes.size()));
  bool vaciada = false;  // the link emptied into this read
  bool tras_cota = false;  // polled once more past the bound of the polls with the same FCB
  uint16_t error_envio = ERR_ENLACE_OK;  // why the question went unconfirmed
  bool reinicio_tras_toma = false;       // the device restarted after a try of the question it may have taken
  bool cancelada = false;  // the messages not asked for stay in the device
  bool repetida = false;   // asked more than once: a second answer may come
  // Every way out closes the dialog it opened; a failed transfer received nothing.
  auto termina = [&](bool resultado, bool borra) {
    if (!resultado && borra) *lng_recibida = 0;
    if (dialogo) CierraDlgCancelar();
    if (cancelada) return resultado;
    // What the read saw lose records (the records rule, enlace_estados.h).
    // The device restarted under the read: an answer it gave after is
    // taken, but what it held before may be lost.
    CausasRegistrosPerdidos causas;
    causas.reinicio = propia.cerrada_por_reinicio || reinicio_tras_toma;
    causas.hueco = aviso;
    if (registros && !resultado) {
      // Part of an answer, or an unconfirmed question, is no "nothing yet":
      // the device gave records, or may have.
      if ((!propia.mensajes.empty() || error_envio != ERR_ENLACE_OK) && ErrorEnlace() == ERRNACK) {
        PonErrorEnlace(error_envio != ERR_ENLACE_OK ? error_envio : ERRTOUT);
      }
      // Records the device handed out are lost to a cut answer, or to a
      // question whose answer is not kept open for the next read; one kept
      // open (the device still owes it, or more of it may come), or a
      // question the device did not take or had nothing for, loses nothing
      // yet. A read that did not go (the device still owes an earlier
      // answer) loses nothing either: what is owed is polled for.
      const bool sigue_guardada = !descartada && Abierta(propia);
      // Another device at the address: what the one identified handed out
      // is held for it, not to be had while the line leads elsewhere.
      causas.otro_equipo = no_enviada && ErrorEnlace() == ERROTROEQUIPO && HayAbiertas(datos, dir);
      // Its own answer closed with nothing though the device handed it out.
      // A question not kept open for another reason was one the device
      // never took, refused, or that nothing heard tells from one it did
      // not take: nothing is said of it.
      causas.sin_respuesta = !sigue_guardada && PerdidaSinNada(propia);
      if (!descartada) GuardaRespuesta(datos, std::move(propia));
      // What came whole of another selection's answer and is not given with
      // the failure is kept again, for the next read of those records.
      if (hay_anterior && borra) GuardaRespuesta(datos, std::move(anterior));
    } else if (!resultado && error_envio != ERR_ENLACE_OK && ErrorEnlace() == ERRNACK) {
      // The question never confirmed and no answer: the line lost it, not
      // the device.
      PonErrorEnlace(error_envio);
    }
    if (registros) {
      NotaRespuestaDebida(datos, dir);
      causas.otro_equipo = causas.otro_equipo || dejadas;
      // What was kept for these records and closed with nothing of it.
      if (perdida_sin_nada || SacaPerdidasSinNada(datos, dir, pregunta)) causas.sin_respuesta = true;
      // The link gave up an answer the device owed under this read: what
      // the device handed out and did not give whole may be lost.
      causas.rendida = datos->debido.Rendidas(dir) != rendidas;
      Registros().perdidos = DiceRegistrosPerdidos(causas);
    }
    TerminaIntercambio(datos, dir, resultado, resultado);
    if (repetida) datos->debido.AbreIntercambio(dir);
    return resultado;
  };
  if (!libre && !guardada) {
    TrazaPrintf("La petición no se envía: el equipo debe aún una respuesta anterior");
    no_enviada = descartada = true;
    if (cancelada_ya()) Registros().cancelada = true;
    return termina(false, true);
  }
  // The question goes, unless a kept answer is taken first: confirmed, the
  // device hands an answer out for it. One whose confirmation was lost may
  // have been taken, and its records handed out: their answer is polled
  // for; so is a settings set's. A device busy for it never took it, and
  // one that restarted lost it: no answer is to come; but one that restarted
  // after a try of it went unconfirmed may have taken that try, and handed
  // its records out before it restarted: the read says so.
  auto envia = [&] {
    bool quizas_tomada = false;
    if (EnviaConAcuse(datos, dir, A().n_tx, &quizas_tomada)) {
      propia.tomada = true;
      return true;
    }
    TrazaFallo("procome_30s_send_confirm_user_data", __FILE__, __LINE__);
    descartada = PreguntaNoTomada(ErrorEnlace());
    if (registros && quizas_tomada) reinicio_tras_toma = true;
    if ((!registros && !conjunto_ajustes) || descartada) return false;
    error_envio = ErrorEnlace() != ERR_ENLACE_OK ? ErrorEnlace() : ERRTOUT;
    TrazaPrintf("Se sondea la respuesta de una petición sin confirmar");
    return true;
  };
  if (!guardada && !envia()) return termina(false, true);
  uint32_t posicion = 0;       // the place in the answer of the next message
  std::size_t de_guardada = 0;  // the kept messages taken
  int mensajes = 1;
  uint32_t almacenados = 0;
  uint32_t sin_guardar = 0;  // payload octets seen with no destination
  long total = -1;
  // The information length of the messages with more behind them, while
  // they all have one: that of a message the device dropped, whose place a
  // records answer keeps empty so that the records behind it stay whole.
  int tam_intermedio = 0;
  bool tam_uniforme = true;
  bool hueco = false;  // a message the device dropped is missing
  // A records answer with a gap, or whose message fails its check: the part
  // that came is given, as a failure, the rest may have been handed out,
  // and the kept answer is given up.
  // The device may still hold the rest, or the answer itself: the link is
  // emptied before the next question.
  auto falla_cortada = [&] {
    TrazaPrintf("La respuesta de registros tiene un hueco: se da lo que llegó (%d mensajes)", mensajes - 1);
    Registros().cortada = true;
    aviso = true;
    descartada = true;
    PonErrorEnlace(ERRSECUENCIA);
    termina(false, false);
    datos->debido.AbreIntercambio(dir);
    return false;
  };
  // A first records message that fails its check is the device's refusal:
  // nothing is kept for that question.
  auto falla_mensaje = [&] {
    if (registros) {
      if (mensajes > 1) return falla_cortada();
      aviso = true;
      descartada = true;
    }
    termina(false, true);
    if (registros) datos->debido.AbreIntercambio(dir);
    return false;
  };
  // The places of `perdidos` messages the device dropped, each of the
  // length of the others: zeros the records reader knows for lost.
  auto rellena = [&](uint32_t perdidos, uint8_t numero) {
    const int n_carga = tam_intermedio - 1;
    const std::vector<uint8_t> ceros(static_cast<std::size_t>(std::max(n_carga, 0)), 0);
    for (uint32_t i = 0; i < perdidos; ++i) {
      const uint32_t antes = almacenados;
      if (destino == nullptr) continue;
      if (static_cast<uint64_t>(almacenados) + static_cast<uint64_t>(tam_intermedio) + 8 >= lng_reservada) return false;
      if (segmento != nullptr) {
        *lng_recibida = segmento(ceros.data(), n_carga, numero, destino, &almacenados);
      } else {
        if (n_carga > 0) std::memcpy(destino + almacenados, ceros.data(), ceros.size());
        almacenados += static_cast<uint32_t>(n_carga);
        *lng_recibida += static_cast<uint32_t>(n_carga);
      }
      Registros().huecos.emplace_back(antes, almacenados);
    }
    return true;
  };
  // The answers the read takes, one after the other, into the same
  // destination: a kept one of another selection, then its own.
  uint32_t base = 0;  // what the destination held before this answer
  for (;;) {
  for (;;) {
    if (vigilada && UsuarioHaCancelado()) {
      TrazaPrintf("El usuario cancela la recepción");
      if (!cancelable) {
        // The question went: the device may have handed records out.
        Registros().cancelada = true;
        PonErrorEnlace(ERRTOUT);
        return termina(false, true);
      }
      *lng_recibida = 1;
      cancelada = true;
      return termina(true, false);
    }
    if (registros) AplicaAbandono(datos, dir, &propia);
    const bool tomada_de_guardada = registros && de_guardada < propia.mensajes.size();
    // A kept answer of which nothing more will come gives the part that
    // came; with nothing in it, the read failed.
    if (registros && !tomada_de_guardada && propia.cerrada) {
      if (propia.mensajes.empty()) {
        descartada = true;
        PonErrorEnlace(ERRTOUT);
        return termina(false, true);
      }
      return falla_cortada();
    }
    uint32_t perdidos = 0;
    if (tomada_de_guardada) {
      Areas& a = A();
      const MensajeGuardado& m = propia.mensajes[de_guardada++];
      a.l_rx = static_cast<int>(m.asdu.size());
      std::memcpy(a.rx, m.asdu.data(), m.asdu.size());
      perdidos = m.posicion - posicion;
    } else {
      // The service's own test is for the first message: the later ones
      // follow it by their numbers. A records read tests each.
      auto sondea = [&] {
        // The request itself may go again only while nothing of its answer
        // came, and never a records one: the device hands records out once.
        if (mensajes == 1 && !registros) {
          return SondeaOPideDeNuevo(datos, dir, type_id_esperado, intentos, pedida, &repetida);
        }
        return SondeaRespuesta(datos, dir, type_id_esperado, sondeos,
                               registros ? MensajeRegistrosPedido : (mensajes == 1 ? pedida : nullptr),
                               NumeroTras(posicion), posicion, registros && propia.abandonada);
      };
      bool recibida = sondea();
      // A records answer that came late, or spoiled: the device says its
      // last answer again to a poll with the last poll's FCB, which the
      // poll keeps while that answer is missing.
      for (int i = 0; !recibida && registros && i < kRepeticionesRegistros && SondeoRepetidoPorFallo(ErrorEnlace()) &&
                      !cancelada_ya();
           ++i) {
        TrazaPrintf("Se pide al equipo que repita su última respuesta de registros");
        recibida = sondea();
      }
      if (!recibida && registros && !vaciada && !cancelada_ya()) {
        // Last, the link is emptied into this read: what the device still
        // holds of its answer.
        vaciada = true;
        const uint16_t error = ErrorEnlace();
        datos->debido.AbreIntercambio(dir);
        Vacia(datos, dir, &propia);
        datos->debido.AbreIntercambio(dir);
        PonErrorEnlace(error);
        if (de_guardada < propia.mensajes.size() || !Abierta(propia)) continue;
      }
      if (!recibida && cancelada_ya()) continue;  // said at the loop's start
      if (!recibida && registros && !propia.mensajes.empty()) {
        // At the bound the FCB goes on: the device drops the message it
        // kept saying and gives what follows, which is polled for once.
        if (datos->debido.SondeaTrasCota(dir, &tras_cota)) continue;
        // While the device still owes the message (the polls keep the FCB)
        // the answer stays kept, for the same read asked again; else it ends
        // here, and the part that came is given.
        if (!RespuestaPendiente(datos, dir) || !Abierta(propia)) return falla_cortada();
      }
      if (!recibida) {
        TrazaPrintf("procome_30s_request_data_class_1 vuelve con false");
        return termina(false, true);
      }
      if (registros) AplicaAbandono(datos, dir, &propia);
    }
    if (!Comprueba()) {
      TrazaFallo("procome_30s_test_easdu", __FILE__, __LINE__);
      // Of the TypeID asked but another INF: the answer to another question.
      if (procome_30s_ts_easdu(A().rx, A().l_rx - 2) == 8) {
        NotaNoPedida(type_id_esperado);
        PonErrorEnlace(ERRAJENA);
      }
      return falla_mensaje();
    }
    const Areas& a = A();
    int n_inf = 0;
    const uint8_t* inf_rx = InformacionRecibida(&n_inf);
    if (n_inf < 1) {
      // A message without its numbering octet cannot be placed.
      PonErrorEnlace(ERRFMT);
      TrazaFallo("Mensaje sin octeto de numeración", __FILE__, __LINE__);
      return falla_mensaje();
    }
    const uint8_t numero = inf_rx[0] & 0x7F;
    // Past a message the device dropped (the FCB moved on while it was
    // missing), the first one too, a records answer goes on with the next
    // one it gives.
    if (!tomada_de_guardada && registros && propia.abandonada && numero != NumeroTras(posicion)) {
      const int salto = (numero - NumeroTras(posicion) + 127) % 127;
      if (salto >= 1 && salto <= kMaxMensajesPerdidos) perdidos = static_cast<uint32_t>(salto);
    }
    TrazaPrintf("ntmsg=%d, nrmsg=%d", NumeroTras(posicion + perdidos), numero);
    if (numero != NumeroTras(posicion + perdidos)) {
      PonErrorEnlace(ERRSECUENCIA);
      TrazaFallo("Error en secuencia de mensajes", __FILE__, __LINE__);
      return falla_mensaje();
    }
    // A message with more behind it has the length of one the device
    // dropped: that of the first, when it is the one lost.
    if ((inf_rx[0] & BIT_MAS_MENSAJES) != 0) {
      if (tam_intermedio != 0 && tam_intermedio != n_inf) tam_uniforme = false;
      tam_intermedio = n_inf;
    }
    // The answer's head was in the one lost (the first answer the
    // destination takes: the head of a later one is dropped anyway).
    const bool sin_primero = perdidos > 0 && posicion == 0 && base == 0;
    if (perdidos > 0) {
      if (tam_intermedio == 0 || !tam_uniforme) {
        TrazaPrintf("No se sabe dónde van los registros tras los mensajes que el equipo dejó");
        return falla_cortada();
      }
      TrazaPrintf("Faltan %d mensajes que el equipo dejó: sus registros se pierden", static_cast<int>(perdidos));
      if (!rellena(perdidos, numero)) {
        MensajeAviso("Buffer overflow protection.");
        PonErrorEnlace(ERREXCESO);
        return termina(false, true);
      }
      hueco = true;
      posicion += perdidos;
    }
    // Only a message that passed its checks is kept for the question.
    if (registros && !tomada_de_guardada) {
      if (propia.mensajes.size() < kMaxMensajesGuardados) {
        propia.mensajes.push_back({posicion, std::vector<uint8_t>(a.rx, a.rx + a.l_rx)});
        de_guardada = propia.mensajes.size();
      }
      if (registros && (inf_rx[0] & BIT_MAS_MENSAJES) == 0) {
        propia.completa = true;
        // The device has nothing more: the questions asked before this one
        // will get nothing more.
        if (!AcdUltimaRespuesta()) CierraAnteriores(datos, dir, nullptr, propia.orden);
      }
    }
    const int n_carga = n_inf - 1;  // L - 9
    const uint32_t antes = almacenados;
    if (destino != nullptr) {
      if (static_cast<uint64_t>(almacenados) + static_cast<uint64_t>(a.l_rx) >= lng_reservada) {
        MensajeAviso("Buffer overflow protection.");
        TrazaPrintf(">>Protección de sobreescritura del buffer reservado: idx=%d, LgDat=%d, lgReservada=%d",
                    static_cast<int>(almacenados), a.l_rx, static_cast<int>(lng_reservada));
        PonErrorEnlace(ERREXCESO);
        return termina(false, true);
      }
      if (segmento != nullptr) {
        const uint32_t total_segmentos = segmento(inf_rx + 1, n_carga, numero, destino, &almacenados);
        // The head the device repeats in every message, which the gatherer
        // dropped from this one, takes its place at the start: the records
        // after the gap are read by it.
        const uint32_t repetidos = static_cast<uint32_t>(n_carga) - (almacenados - antes);
        if (sin_primero && !Registros().huecos.empty() && repetidos <= Registros().huecos.front().second) {
          std::memcpy(destino, inf_rx + 1, repetidos);
          Registros().huecos.front().first = repetidos;
        }
        *lng_recibida = total_segmentos;
        TrazaPrintf("lngtot=%d", static_cast<int>(total_segmentos));
        TrazaPrintf("1-*rlng=%d", static_cast<int>(*lng_recibida));
      } else {
        if (n_carga > 0) std::memcpy(destino + almacenados, inf_rx + 1, static_cast<std::size_t>(n_carga));
        almacenados += static_cast<uint32_t>(n_carga);
        *lng_recibida += static_cast<uint32_t>(n_carga);
        TrazaPrintf("2-*rlng=%d", static_cast<int>(*lng_recibida));
      }
    } else {
      // Nothing is kept, but the reserved length still bounds the answer.
      if (static_cast<uint64_t>(sin_guardar) + static_cast<uint64_t>(n_carga) > lng_reservada) {
        Exceso("Respuesta mayor que la longitud reservada", __LINE__);
        return termina(false, true);
      }
      sin_guardar += static_cast<uint32_t>(n_carga);
    }
    // Announcing more while adding nothing, the device could go on for ever.
    const bool anade = destino != nullptr ? almacenados != antes : n_carga > 0;
    if ((inf_rx[0] & BIT_MAS_MENSAJES) != 0 && !anade) {
      Exceso("Mensaje con más mensajes detrás que no añade nada", __LINE__);
      return termina(false, true);
    }
    MuestraProgreso(type_id, inf, segmento, factor_tam, mensajes == 1, inf_rx, n_inf, almacenados, mensajes, &total);
    ++posicion;
    ++mensajes;
    if ((inf_rx[0] & BIT_MAS_MENSAJES) == 0) break;
  }
  // An answer with a gap is a part, however much came after it.
  if (hueco) return falla_cortada();
  if (de_otra_seleccion && base == 0) {
    Registros().anterior = {propia.pregunta[TAM_CABECERA_ASDU], almacenados};
    TrazaPrintf("La lectura da %d octetos de registros entregados a una lectura anterior (selección %d)",
                static_cast<int>(almacenados), propia.pregunta[TAM_CABECERA_ASDU]);
  }
  if (!pide_propia) break;
  // The kept answer of another selection came whole: the read's own
  // question goes now, its answer after it in the destination.
  pide_propia = false;
  anterior = std::move(propia);
  hay_anterior = true;
  propia = RespuestaRegistros{};
  propia.dir = dir;
  propia.pregunta = pregunta;
  propia.esperado = type_id_esperado;
  propia.orden = NuevoOrden();
  std::copy(pregunta.begin(), pregunta.end(), A().tx);
  base = almacenados;
  posicion = 0;
  de_guardada = 0;
  mensajes = 1;
  tam_intermedio = 0;
  tam_uniforme = true;
  vaciada = false;
  tras_cota = false;
  error_envio = ERR_ENLACE_OK;
  TrazaPrintf("Se pregunta la selección propia tras la respuesta guardada de otra");
  libre = EmpiezaIntercambio(datos, dir);
  if (!libre) {
    no_enviada = descartada = true;
    return termina(false, true);
  }
  if (!envia()) return termina(false, true);
  }
  return termina(true, false);
}

}  // namespace

bool procome_30s_peticion_urgente_datos_mono_multi_mensaje(DatosCom* datos, uint8_t type_id, uint8_t vsq,
                                                           uint8_t cot, uint8_t dir, uint8_t fun, uint8_t inf,
                                                           const uint8_t* info, int n_info, uint8_t* destino,
                                                           uint32_t tam_destino, uint32_t* lng_recibida,
                                                           uint8_t type_id_esperado) {
  TrazaPrintf("\t\t\t\tprocome_30s_peticion_urgente_datos_mono_multi_mensaje(ASDU=%d)", type_id);
  uint32_t recibida = 0;
  if (lng_recibida == nullptr) lng_recibida = &recibida;
  return PreguntaHastaTrasReinicios(datos, dir, [&] {
    *lng_recibida = 0;
    return Llena(type_id, vsq, cot, dir, fun, inf, info, n_info) &&
           PeticionUrgenteMultiMensaje(datos, dir, destino, tam_destino, lng_recibida, type_id_esperado);
  });
}

namespace {

// One asking of procome_30s_peticion_urgente_datos_mono_multi_mensaje, its
// question in the transmit area.
bool PeticionUrgenteMultiMensaje(DatosCom* datos, uint8_t dir, uint8_t* destino, uint32_t tam_destino,
                                 uint32_t* lng_recibida, uint8_t type_id_esperado) {
  auto termina = [&](bool resultado) { return TerminaIntercambio(datos, dir, resultado, resultado); };
  if (!EmpiezaIntercambio(datos, dir)) return termina(false);
  uint8_t esperado = 1;
  uint32_t almacenados = 0;
  bool primera = true;
  int ajenas = 0;
  bool escucha = false;
  bool escuchada = false;
  for (;;) {
    Areas& a = A();
    if (escucha) {
      // The device's own answer may follow one to another question.
      escucha = false;
      escuchada = true;
      if (!EscuchaRespuesta(datos)) continue;
    } else {
      // The first request carries the ASDU, the next ones only ask for more.
      const uint8_t fcb = FcbTramaNueva(datos, dir);
      const uint8_t* trama = nullptr;
      const int n = ConstruyeTramaVariable(dir, FUNCION_PETICION_URGENTE, 1, fcb,
                                           primera ? a.tx : nullptr, primera ? a.n_tx : 0, &trama);
      primera = false;
      if (n == 0 || !procome_30s_request_respond_reintentos(datos, trama, n)) return termina(false);
      int lv = 0;
      const uint8_t* v = UltimaTramaVariable(&lv);
      a.l_rx = v[1];
      std::memcpy(a.rx, v + 6, static_cast<std::size_t>(a.l_rx));
    }
    // An answer of another TypeID is another question's: dropped, and the
    // device asked on. Its INF is the device's own choice.
    if (a.l_rx < 8 || a.rx[0] != type_id_esperado) {
      TrazaPrintf("Se descarta una respuesta que no es la pedida: TypeID=%d, INF=%d (se espera TypeID=%d, INF=%d)",
                  a.rx[0], a.l_rx >= 8 ? a.rx[5] : -1, type_id_esperado, a.tx[5]);
      if (!OtraRespuestaSinUso(&ajenas)) {
        PonErrorEnlace(ERRAJENA);
        TrazaFallo("Ninguna respuesta es la pedida", __FILE__, __LINE__);
        return termina(false);
      }
      escucha = !escuchada;
      continue;
    }
    escuchada = false;
    if (!Comprueba()) {
      TrazaFallo("procome_30s_test_easdu", __FILE__, __LINE__);
      return termina(false);
    }
    int n_inf = 0;
    const uint8_t* inf_rx = InformacionRecibida(&n_inf);
    if (n_inf < 1) {
      PonErrorEnlace(ERRFMT);
      TrazaFallo("Mensaje sin octeto de numeración", __FILE__, __LINE__);
      return termina(false);
    }
    const uint8_t numero = inf_rx[0] & 0x7F;
    TrazaPrintf("ntmsg=%d, nrmsg=%d", esperado, numero);
    if (numero != esperado) {
      PonErrorEnlace(ERRSECUENCIA);
      TrazaFallo("Error en secuencia de mensajes", __FILE__, __LINE__);
      return termina(false);
    }
    const uint32_t n_carga = static_cast<uint32_t>(n_inf - 1);
    // The room bounds the answer, kept or not.
    if (static_cast<uint64_t>(almacenados) + n_carga > tam_destino) {
      if (destino != nullptr) ASERCION_TEXTO(false, "lng_recibida <= tam_destino");
      return termina(Exceso("Respuesta mayor que su destino", __LINE__));
    }
    if ((inf_rx[0] & BIT_MAS_MENSAJES) != 0 && n_carga == 0) {
      return termina(Exceso("Mensaje con más mensajes detrás que no añade nada", __LINE__));
    }
    if (destino != nullptr && n_carga > 0) std::memcpy(destino + almacenados, inf_rx + 1, n_carga);
    almacenados += n_carga;
    esperado = SiguienteNumero(esperado);
    if ((inf_rx[0] & BIT_MAS_MENSAJES) == 0) break;
  }
  *lng_recibida = almacenados;
  return termina(true);
}

}  // namespace

bool procome_30s_envio_no_urgente_mono_multi_con_confirmacion(DatosCom* datos, uint8_t type_id, uint8_t vsq,
                                                              uint8_t cot, uint8_t dir, uint8_t fun, uint8_t inf,
                                                              void* contexto, SegmentoAEnviar productor,
                                                              uint8_t* destino, int tam_destino, int* lng_respuesta,
                                                              bool cancelable, uint8_t type_id_respuesta) {
  TrazaPrintf("\t\t\t\tprocome_30s_envio_no_urgente_mono_multi_con_confirmacion(ASDU=%d)", type_id);
  int respuesta = 0;
  if (lng_respuesta == nullptr) lng_respuesta = &respuesta;
  *lng_respuesta = 0;
  if (productor == nullptr || !Llena(type_id, vsq, cot, dir, fun, inf, nullptr, 0)) return false;
  if (type_id_respuesta == 0) type_id_respuesta = type_id;
  if (!EmpiezaIntercambio(datos, dir)) return TerminaIntercambio(datos, dir, false, false);
  if (cancelable) AbreDlgCancelar(0);
  auto termina = [&](bool resultado) {
    if (cancelable) CierraDlgCancelar();
    return TerminaIntercambio(datos, dir, resultado, resultado);
  };
  Areas& a = A();
  uint8_t numero = 0;
  const uint32_t reaperturas = datos->debido.Reaperturas();
  // The answer came on the line opened again, after the last message went.
  bool tras_linea_caida = false;
  for (;;) {
    int n = 0;
    uint16_t banderas = 0;
    const uint8_t* segmento = productor(contexto, &n, &banderas);
    if (n < 0 || n > MAX_SEGMENTO_MULTIMENSAJE || (segmento == nullptr && n > 0)) {
      ASERCION_TEXTO(false, "lng_segmento <= 246");
      return termina(false);
    }
    bool mas;
    if (vsq == 0) {
      a.tx[1] = static_cast<uint8_t>(banderas & 0xFF);
      mas = (banderas & 0x8000) != 0;
    } else {
      mas = banderas == 0;
    }
    // Numbers 1 to 127, then 1 again: the message after 127 is never 0.
    numero = static_cast<uint8_t>(numero % 127 + 1);
    a.tx[TAM_CABECERA_ASDU] = static_cast<uint8_t>(numero | (mas ? BIT_MAS_MENSAJES : 0));
    if (n > 0) std::memcpy(a.tx + TAM_CABECERA_ASDU + 1, segmento, static_cast<std::size_t>(n));
    a.n_tx = TAM_CABECERA_ASDU + 1 + n;
    if (cancelable && UsuarioHaCancelado()) {
      TrazaPrintf("El usuario cancela el envío");
      *lng_respuesta = 1;
      return termina(true);
    }
    if (!EnviaConAcuse(datos, dir, a.n_tx)) {
      // A cancel while the confirmation was waited for ended that wait.
      if (cancelable && platform::CancelRequested()) {
        TrazaPrintf("El usuario cancela el envío");
        *lng_respuesta = 1;
        return termina(true);
      }
      // Only the last message's confirmation lost with the line leaves the
      // device with the whole send: its answer may come on the line opened
      // again.
      if (mas || !RespuestaTrasLineaCaida(datos, dir, type_id_respuesta, reaperturas)) return termina(false);
      tras_linea_caida = true;
    }
    if (!mas) break;
  }
  TrazaPrintf("Por ser último mensaje...pide la confirmacion de interpretacion global");
  // Only the answer to this send: an answer left from an earlier question
  // (a settings set read, say) is no verdict on it.
  if (!tras_linea_caida && !SondeaRespuesta(datos, dir, type_id_respuesta, SONDEOS_SIN_DATOS, nullptr) &&
      !RespuestaTrasLineaCaida(datos, dir, type_id_respuesta, reaperturas)) {
    *lng_respuesta = 0;
    return termina(false);
  }
  *lng_respuesta = a.l_rx;
  if (!Comprueba()) return termina(false);
  return termina(CopiaInformacion(destino, tam_destino, nullptr));
}

int TestPeticionClave(const uint8_t* asdu, int longitud, DatosCom* datos, PAR_EQ* equipo, bool primera) {
  const int tipo = asdu != nullptr && longitud > 0 ? asdu[0] : -1;
  if (tipo != TYPEID_CLAVE && tipo != TYPEID_USUARIO_CLAVE) {
    TrazaPrintf("GenASDURX.TypeID==%d (0x%02X), se nos indica que NO hay que enviar clave", tipo, tipo & 0xFF);
    return CLAVE_SIN_PETICION;
  }
  if (procome_30s_ts_easdu(asdu, longitud) != 0) {
    TrazaPrintf("GenASDURX.TypeID==%d (0x%02X), se nos indica que NO hay que enviar clave", tipo, tipo);
    return CLAVE_SIN_PETICION;
  }
  TrazaPrintf("GenASDURX.TypeID=%d, se nos indica que hay que enviar clave; simple(116) o doble(216)", tipo);
  CCtlClave* cache = equipo != nullptr ? equipo->p_ctl_clave : nullptr;
  if (cache == nullptr) {
    ASERCION_TEXTO(false, "p_par_eq->p_ctl_clave != NULL");
    return CLAVE_NO_ENTREGADA;
  }
  const uint8_t type_id = static_cast<uint8_t>(tipo);
  int rondas = 0;
  for (;;) {
    if (cache->ExisteClave(type_id)) {
      TrazaPrintf("Tenemos clave, enviarla");
      if (rondas >= MAX_RONDAS_ENVIO_CLAVE) {
        // Neither payload is confirmed: the link is not carrying them.
        TrazaFallo("El equipo no confirma la clave", __FILE__, __LINE__);
        return CLAVE_NO_ENTREGADA;
      }
      ++rondas;
      for (const bool espacios : {false, true}) {
        uint8_t payload[TAM_PAYLOAD_CLAVE];
        int n = 0;
        uint8_t t = 0;
        uint8_t cot = 0;
        const bool hay = espacios ? cache->DameClaveConEspacios(payload, sizeof payload, &n, &t, &cot)
                                  : cache->DameClaveConCeros(payload, sizeof payload, &n, &t, &cot);
        TrazaComms(espacios ? "Send password(espacios)" : "Send password(ceros)");
        const bool ok = hay && procome_30s_envio_con_acuse(datos, t, 0x81, cot, equipo->dir, 255, 0, payload, n);
        // The password leaves no copy behind in the areas of the link.
        Borra(payload, sizeof payload);
        Borra(A().tx, sizeof A().tx);
        BorraTramasEnviadas();
        TrazaPrintf("procome_30s_envio_con_acuse devuelve res=%s", ok ? "true" : "false");
        if (ok) return CLAVE_CONFIRMADA;
      }
      continue;
    }
    TrazaPrintf("No teníamos clave, pedirla al usuario");
    uint8_t clave[TAM_CLAVE_EQUIPO] = {};
    uint8_t usuario[TAM_CLAVE_EQUIPO] = {};
    const bool doble = type_id == TYPEID_USUARIO_CLAVE;
    const CLineaComandos* linea = LineaComandosPrograma();
    if (linea != nullptr && linea->GetUsuario() != nullptr && linea->GetClave() != nullptr) {
      CopiaTextoComando(linea->GetClave(), clave);
      CopiaTextoComando(linea->GetUsuario(), usuario);
      cache->set_Clave(type_id, clave, doble ? usuario : nullptr);
    } else {
      TrazaPrintf("Pedimos la clave al usuario");
      if (!PeticionClaveEquipo(equipo->dir, clave, doble ? usuario : nullptr, primera)) {
        TrazaPrintf("Usuario pulsa cancel en el diálogo");
        return CLAVE_CANCELADA;
      }
      TrazaPrintf("Cogemos clave metida por diálogo");
      cache->set_Clave(type_id, clave, doble ? usuario : nullptr);
    }
    Borra(clave, sizeof clave);
    Borra(usuario, sizeof usuario);
    primera = false;
  }
}

namespace {

// The reset of the device's link, its identification and its password
// requests answered (procome_30s_identifica, once what is owed was polled).
// `reinicio`: an identification came after the one taken, and the device
// restarted.
int IdentificaTrasReset(DatosCom* datos, PAR_EQ* equipo, char* identificacion, int tam_identificacion,
                        bool* reinicio) {
  const uint8_t dir = equipo->dir;
  bool identificado = false;
  // An answer that is an identification after the one taken, either the
  // device's of a restart (its cause 5) or one a poll got only once tried
  // again (the device said it again, having lost the frame count): the
  // device restarted.
  auto otra_identificacion = [&] {
    if (!identificado || A().l_rx < 8 || A().rx[0] != 5) return false;
    constexpr uint8_t kCausaReinicio = 5;
    if (A().rx[2] != kCausaReinicio && IntentosUltimoSondeo() <= 1) return false;
    TrazaFallo("El equipo se identifica de nuevo: se reinició", __FILE__, __LINE__);
    *reinicio = true;
    return true;
  };
  if (!procome_30s_reset_remote_link(datos, dir)) return IDENTIFICA_FALLO;
  bool primera = true;
  int peticiones = 0;
  int rondas = 0;
  auto marca = [&](bool valida) {
    if (equipo->p_ctl_clave == nullptr) return;
    if (valida) {
      equipo->p_ctl_clave->ValidarClave();
    } else {
      equipo->p_ctl_clave->InValidarClave();
    }
  };
  // The identification is given again after another reset: a poll of it
  // that missed its answer leaves nothing owed.
  // A poll that met the device's restart (it said its last answer again,
  // the reset's confirmation among them) is a restart like any other: the
  // reset goes again.
  auto fallo = [&] {
    if (ErrorEnlace() == ERRREINICIO) *reinicio = true;
    DejaLoQueSePidaDeNuevo(datos, dir);
    return IDENTIFICA_FALLO;
  };
  for (;;) {
    if (!Sondea(datos, dir)) return fallo();
    TrazaPrintf("lngdat=%d", A().l_rx);
    const bool comprobada = Comprueba();
    if (otra_identificacion()) return IDENTIFICA_FALLO;
    if (comprobada && A().rx[0] == 5) {
      TrazaPrintf("GenASDURX.TypeID == 5, identificador del equipo");
      identificado = true;
      int n_inf = 0;
      const uint8_t* inf_rx = InformacionRecibida(&n_inf);
      if (n_inf > 1) NotaIdentidad(datos, dir, std::string(reinterpret_cast<const char*>(inf_rx + 1), n_inf - 1));
      datos->debido.NotaIdentificado(dir);
      // The text after the compatibility level, never past its field.
      int n = n_inf - 1;
      if (identificacion == nullptr || tam_identificacion <= 0) n = 0;
      if (n > tam_identificacion - 1) n = tam_identificacion - 1;
      if (n > 0) {
        std::memcpy(identificacion, inf_rx + 1, static_cast<std::size_t>(n));
        identificacion[n] = 0;
        TrazaPrintf("identificador=%s", BytesAHex(inf_rx + 1, n, true, ' ').c_str());
      }
    }
    if (comprobada) {
      if (Sondea(datos, dir)) {
        if (otra_identificacion()) return IDENTIFICA_FALLO;
        TrazaPrintf("1-TestPeticionClave()");
        const uint8_t t = A().rx[0];
        if (t == TYPEID_CLAVE || t == TYPEID_USUARIO_CLAVE) ++peticiones;
        const int r = TestPeticionClave(A().rx, A().l_rx - 2, datos, equipo, primera);
        primera = false;
        if (r == CLAVE_CANCELADA) return IDENTIFICA_CANCELADO;
        if (r == CLAVE_NO_ENTREGADA) return IDENTIFICA_FALLO;
        // A device that took the login identifies again: no restart.
        if (r == CLAVE_CONFIRMADA) identificado = false;
      } else if (ErrorEnlace() == ERRREINICIO) {
        return fallo();
      }
      while (Sondea(datos, dir)) {
        if (otra_identificacion()) return IDENTIFICA_FALLO;
        const uint8_t t = A().rx[0];
        if (t != TYPEID_CLAVE && t != TYPEID_USUARIO_CLAVE) {
          marca(true);
          break;
        }
        if (++peticiones > MAX_PETICIONES_CLAVE) {
          // The device refuses every password it is given: a refused
          // password, not a silent device.
          marca(false);
          TrazaFallo("El equipo no acepta la clave", __FILE__, __LINE__);
          return IDENTIFICA_CANCELADO;
        }
        if (Comprueba()) {
          TrazaPrintf("2-TestPeticionClave()");
          const int r = TestPeticionClave(A().rx, A().l_rx - 2, datos, equipo, false);
          if (r == CLAVE_CANCELADA) return IDENTIFICA_CANCELADO;
          if (r == CLAVE_NO_ENTREGADA) return IDENTIFICA_FALLO;
          if (r == CLAVE_CONFIRMADA) identificado = false;
        }
        marca(false);
      }
      if (ErrorEnlace() == ERRREINICIO) return fallo();
    }
    int lv = 0;
    const uint8_t* v = UltimaTramaVariable(&lv);
    if (lv < 6 || (v[4] & BIT_ACD) == 0) break;
    if (!OtraRespuestaSinUso(&rondas)) {
      Exceso("El equipo no deja de tener datos tras identificarse", __LINE__);
      return IDENTIFICA_FALLO;
    }
  }
  DejaLoQueSePidaDeNuevo(datos, dir);
  return IDENTIFICA_HECHO;
}

}  // namespace

int procome_30s_identifica(DatosCom* datos, PAR_EQ* equipo, char* identificacion, int tam_identificacion) {
  TrazaPrintf("\t\t\t\tprocome_30s_identifica()");
  if (identificacion != nullptr && tam_identificacion > 0) identificacion[0] = 0;
  if (equipo == nullptr) {
    ASERCION(equipo != nullptr);
    return IDENTIFICA_FALLO;
  }
  const uint8_t dir = equipo->dir;
  // Another device found at the address is asked nothing; but a line whose
  // far end went since is opened again first, as an exchange opens it: the
  // device identified before may be behind it again, and the identification
  // tells.
  if (datos->debido.OtroEquipo(dir)) AbreLinea(datos);
  if (OtroEquipoAlli(datos, dir)) return IDENTIFICA_FALLO;
  // A reset makes the device drop what it holds: an answer it still owes
  // is polled for first, keeping the FCB (that of the line that asked it,
  // when a session to the device was closed meanwhile), and what it holds
  // goes to the questions it answers. While that answer does not come, and
  // the bound of those polls is not reached, the link is not reset.
  NotaEquipoEnLinea(datos, equipo);
  TomaRespuestaDebida(datos, dir);
  VaciaEnlace(datos, dir);
  // At the bound of the polls with one FCB the reset would make the device
  // drop every record it still holds: a poll past the bound makes it drop
  // only the message it kept saying, and hand out the rest first.
  if (datos->debido.CotaAlcanzada(dir) && !Abiertas(datos, dir, nullptr).empty()) {
    datos->debido.AbreIntercambio(dir);
    VaciaEnlace(datos, dir);
  }
  if (datos->debido.Ante(dir, EventoEnlace::Pregunta).accion == AccionEnlace::Sondea) {
    PonErrorEnlace(ERRTOUT);
    TrazaFallo("No se reinicia el enlace: falta una respuesta del equipo", __FILE__, __LINE__);
    return IDENTIFICA_DEBIDA;
  }
  // Its own questions (a password) go behind its reset, never behind
  // another.
  struct Marca {
    EnlaceDebido& d;
    uint8_t dir;
    bool antes = d.Identificando(dir);
    Marca(EnlaceDebido& e, uint8_t a) : d(e), dir(a) { d.EmpiezaIdentificacion(dir); }
    ~Marca() {
      if (!antes) d.TerminaIdentificacion(dir);
    }
    Marca(const Marca&) = delete;
    Marca& operator=(const Marca&) = delete;
  } marca_identificando(datos->debido, dir);
  // A device that restarts right after it identified (another
  // identification follows the one taken, the same said again or its own
  // of a restart) lost the reset with everything else: it is reset and
  // identified again, as any question after a restart is asked again.
  int reinicios = 0;
  for (;;) {
    bool reinicio = false;
    const int r = IdentificaTrasReset(datos, equipo, identificacion, tam_identificacion, &reinicio);
    if (!reinicio) return r;
    datos->debido.NotaReinicio(dir);
    if (!datos->debido.PreguntaDeNuevoTrasReinicio(dir, &reinicios)) {
      PonErrorEnlace(ERRREINICIO);
      TrazaFallo("El equipo se reinicia cada vez que se identifica", __FILE__, __LINE__);
      return IDENTIFICA_FALLO;
    }
    TrazaPrintf("El equipo %d se reinició tras identificarse: se reinicia de nuevo su enlace", dir);
  }
}

bool procome_30s_estado_oscilos(SESION_INT* sesion, uint8_t dir, uint8_t* lista, int* cuenta, int maximo) {
  TrazaPrintf("\t\t\t\tprocome_30s_estado_oscilos()..");
  int c = 0;
  if (cuenta == nullptr) cuenta = &c;
  *cuenta = 0;
  DatosCom* datos = &sesion->datos_com;
  if (!procome_30s_envio_con_acuse(datos, 123, 0x81, 31, dir, 255, 0, nullptr, 0)) return false;
  // The list's answers follow the confirmation: until they are all taken,
  // a failure leaves the rest in the device.
  datos->debido.AbreIntercambio(dir);
  int sin_uso = 0;
  while (AcdUltimaRespuesta()) {
    if (!Sondea(datos, dir)) return false;
    int registros = 0;
    if (Comprueba() && A().rx[0] == 23) {
      int n_inf = 0;
      const uint8_t* inf_rx = InformacionRecibida(&n_inf);
      registros = A().rx[1] & 0x7F;
      if (registros * TAM_REGISTRO_OSCILO > n_inf) {
        ASERCION_TEXTO(false, "n_registros * 10 <= lng_info");
        registros = n_inf / TAM_REGISTRO_OSCILO;
      }
      if (registros > 0 && *cuenta >= maximo) {
        return Exceso("Más registros que los que caben en la lista", __LINE__);
      }
      for (int i = 0; i < registros && *cuenta < maximo; ++i) {
        if (lista != nullptr) {
          std::memcpy(lista + static_cast<std::size_t>(*cuenta) * TAM_ENTRADA_OSCILO,
                      inf_rx + i * TAM_REGISTRO_OSCILO, TAM_REGISTRO_OSCILO);
        }
        ++*cuenta;
      }
      TextoEstado(-1, -1, Formato(TraduceFormato("%d bytes recibidos"), TAM_ENTRADA_OSCILO * *cuenta).c_str());
    }
    // Answers of another type may come first; not for ever.
    if (registros > 0) {
      sin_uso = 0;
    } else if (!OtraRespuestaSinUso(&sin_uso)) {
      return Exceso("El equipo no deja de tener datos", __LINE__);
    }
  }
  datos->debido.CierraIntercambio(dir);
  return true;
}

int procome_30s_orden_A120(SESION_INT* sesion, uint8_t dir, uint8_t dco, uint8_t rii, uint8_t num_orden) {
  TrazaPrintf("procome_30s_orden_A120(), orden=%d, DCO=%d, RII=%d", num_orden, dco, rii);
  const uint8_t info[2] = {dco, rii};
  return procome_30s_envio_urgente_mono_con_confirmacion_ycin(&sesion->datos_com, 120, 0x81, 120, dir, 255, num_orden,
                                                              info, 2, nullptr, 0);
}

int procome_30s_orden_A121(SESION_INT* sesion, uint8_t dir, const uint8_t octetos[3], uint8_t fun, uint8_t* destino,
                           int tam_destino) {
  TrazaPrintf("procome_30s_orden_A121(), FUN=%d", fun);
  return procome_30s_envio_urgente_mono_con_confirmacion_ycin(&sesion->datos_com, 121, 1, 121, dir, fun, 0, octetos, 3,
                                                              destino, tam_destino);
}

int procome_30_escritura_analogica(SESION_INT* sesion, uint8_t dir, uint16_t num_senial, uint16_t valor) {
  uint8_t info[6] = {};
  Escribe16(info + 1, num_senial);
  Escribe16(info + 3, valor);
  TrazaPrintf("procome_30_escritura_digital(), sen_dig.num_sen=%d, VAL=%d, ISC=%d, MEA=%d", num_senial, valor, info[0],
              info[5]);
  uint8_t respuesta[MAX_OCTETOS_INFORMACION];
  const int r = procome_30s_envio_urgente_mono_con_confirmacion_ycin(&sesion->datos_com, 231, 1, 111, dir, 100, 0, info,
                                                                     6, respuesta, sizeof respuesta);
  if (r != 0) return r;
  int n = 0;
  InformacionRecibida(&n);
  if (n <= 5) {
    TrazaFallo("Respuesta sin CIN", __FILE__, __LINE__);
    return 1;
  }
  TrazaPrintf("CIN=%02XH", respuesta[5]);
  return ResultadoEscritura(respuesta[5], num_senial, false);
}

int procome_30_escritura_digital(SESION_INT* sesion, uint8_t dir, uint16_t num_senial, bool activa) {
  const uint8_t dco = activa ? 2 : 1;
  uint8_t info[5] = {0, 0, 0, dco, 0};
  Escribe16(info + 1, num_senial);
  TrazaPrintf("procome_30_escritura_digital(), sen_dig.num_sen=%d, VAL=%d, ISC=%d, DCO=%d", num_senial, activa ? 1 : 0,
              info[0], dco);
  uint8_t respuesta[MAX_OCTETOS_INFORMACION];
  const int r = procome_30s_envio_urgente_mono_con_confirmacion_ycin(&sesion->datos_com, 232, 1, 110, dir, 100, 0, info,
                                                                     5, respuesta, sizeof respuesta);
  if (r != 0) return r;
  int n = 0;
  InformacionRecibida(&n);
  if (n <= 4) {
    TrazaFallo("Respuesta sin CIN", __FILE__, __LINE__);
    return 1;
  }
  TrazaPrintf("CIN=%02XH", respuesta[4]);
  return ResultadoEscritura(respuesta[4], num_senial, true);
}
