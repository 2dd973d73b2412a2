#include "comms/Proco30s.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "comms/enlace_debido.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/texto_bits.h"

namespace {

constexpr int kTamMensajeTx = TAM_PREFIJO_RED + TAM_MAX_TRAMA_VARIABLE;

struct EstadoEnlace {
  uint16_t error = ERR_ENLACE_OK;
  // A busy error's request was asked again until its tries were spent.
  uint8_t trama_fija[TAM_TRAMA_FIJA] = {};
  uint8_t trama_variable[TAM_MAX_TRAMA_VARIABLE] = {};
  uint8_t mensaje_tx[kTamMensajeTx] = {};
  uint8_t mensaje_rx[TAM_BUFFER_REC] = {};
  uint8_t ultima_variable[TAM_MAX_TRAMA_VARIABLE] = {};
  int longitud_ultima_variable = 0;
  uint8_t ultima_fija[TAM_TRAMA_FIJA] = {};
  bool acd = false;  // of the last answer: class 1 data waiting
  bool otro_entramado = false;  // the last receive failed on an answer in the other framing
  uint32_t tardias = 0;         // answers read past as late ones
  int intentos = 0;             // frames the last send/confirm or request/respond sent
  int oidos = 0;                // of them, those that heard the device
};

EstadoEnlace& Estado() {
  static EstadoEnlace estado;
  return estado;
}

bool EsTls(const DatosCom* datos) {
  return datos->tipo_de_Comunicacion == COM_LAN_TLS;
}

bool ConPrefijoEnvio(const DatosCom* datos) {
  return EsCanalRed(datos) && datos->tipo_red == LAN_USC_VANTOR;
}

bool ConPrefijoRecepcion(const DatosCom* datos) {
  return EsCanalRed(datos) && datos->tipo_red != LAN_TRANSPARENTE;
}

uint8_t Control(uint8_t funcion, uint8_t fcv, uint8_t fcb) {
  return static_cast<uint8_t>(BIT_PRM | (funcion & 0x0F) | (fcv != 0 ? BIT_FCV : 0) | (fcb != 0 ? BIT_FCB : 0));
}

// Tries and pause of a kind of line; false for a kind the link does not know.
bool Reintentos(const DatosCom* datos, int intentos_red, uint32_t pausa_red, int* intentos, uint32_t* pausa) {
  switch (datos->tipo_de_Comunicacion) {
    case COM_RS232:
    case COM_MODEM:
      *intentos = static_cast<uint16_t>(datos->n_reintentos & 0xFFFF);
      ASERCION(*intentos >= 1 && *intentos <= 10);  // installation files allow up to 10
      *pausa = datos->t_entre_reintentos;
      return true;
    case COM_LAN:
    case COM_LAN_TLS:
      *intentos = intentos_red;
      *pausa = pausa_red;
      return true;
    default:
      ASERCION_TEXTO(false, "p_datosCom->tipo_de_Comunicacion <= COM_LAN_TLS");
      return false;
  }
}

// A failed receive on a network line: notes whether what came is an answer
// in the other framing, which no retry mends.
void NotaOtroEntramado(EstadoEnlace& e, const DatosCom* datos, const uint8_t* bytes, int n) {
  if (!EsCanalRed(datos) || !MensajeEnOtroEntramado(bytes, n, ConPrefijoRecepcion(datos))) return;
  e.otro_entramado = true;
  TrazaPrintf("El equipo responde con el otro entramado de red (tipo_red=%d)", static_cast<int>(datos->tipo_red));
}

void FallaRx(const char* texto, int linea) {
  TrazaFallo(texto, __FILE__, linea);
  TrazaPrintf("(dentro de) procome_basico_rx_frame_2");
}

int RecibeTrama(DatosCom* datos, int intento, bool sigue);

// The function of a frame we send (fixed or variable), -1 when it is
// neither.
int FuncionTrama(const uint8_t* trama, int longitud) {
  if (longitud >= TAM_TRAMA_FIJA && trama[0] == INICIO_TRAMA_FIJA) return trama[1] & 0x0F;
  if (longitud >= TAM_MIN_TRAMA_VARIABLE && trama[0] == INICIO_TRAMA_VARIABLE) return trama[4] & 0x0F;
  return -1;
}

// Whether an answer of this kind can be the device's to a frame of this
// function. A send (and a link reset) is confirmed by ACK, NACK or the
// single character; a request for data is answered with data or a fixed
// frame, never with the confirmation of a send. What cannot answer the
// frame came late, for an earlier one.
bool PuedeResponder(const uint8_t* trama, int longitud, int r) {
  const EstadoEnlace& e = Estado();
  switch (FuncionTrama(trama, longitud)) {
    case FUNCION_RESET_ENLACE:
    case FUNCION_ENVIO_CONFIRMADO:
      if (r == RX_VARIABLE) return false;
      if (r == RX_FIJA) {
        const uint8_t f = e.ultima_fija[1] & 0x0F;
        return f == FUNCION_ACK || f == FUNCION_NACK_OCUPADO;
      }
      return true;
    case FUNCION_PETICION_URGENTE:
    case FUNCION_PETICION_CLASE_1:
      if (r == RX_CARACTER_SIMPLE) return false;
      if (r == RX_FIJA) return (e.ultima_fija[1] & 0x0F) != FUNCION_ACK;
      return true;
    default:
      return true;
  }
}

// At most this many late answers are read past in one try.
constexpr int kMaxTardias = 8;

// Whether the frame asks for data (a class 1 or urgent request), which a
// confirmation never answers.
bool PideDatos(const uint8_t* trama, int longitud) {
  const int funcion = FuncionTrama(trama, longitud);
  return funcion == FUNCION_PETICION_CLASE_1 || funcion == FUNCION_PETICION_URGENTE;
}

// Whether the answer received came late for an earlier frame, as the
// owed-answer part says.
bool Tardia(const DatosCom* datos, const uint8_t* trama, int longitud, int r) {
  return r != RX_FALLO && EnlaceDebido::Tardia(PuedeResponder(trama, longitud, r), MensajeDetras(datos));
}

// The link address a frame of ours goes to.
uint8_t DireccionTrama(const uint8_t* trama, int longitud) {
  if (longitud >= TAM_MIN_TRAMA_VARIABLE && trama[0] == INICIO_TRAMA_VARIABLE) return trama[5];
  return longitud >= TAM_TRAMA_FIJA ? trama[2] : 0;
}

// A mark of the answer last received (of kind `r`), to tell it when the
// device says it again; 0 for one that carries no address.
uint32_t HuellaRespuesta(int r) {
  const EstadoEnlace& e = Estado();
  const uint8_t* b = nullptr;
  int n = 0;
  if (r == RX_VARIABLE) {
    b = e.ultima_variable;
    n = e.longitud_ultima_variable;
  } else if (r == RX_FIJA) {
    b = e.ultima_fija;
    n = TAM_TRAMA_FIJA;
  }
  if (b == nullptr || n <= 0) return 0;
  uint32_t h = 2166136261u;
  for (int i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  return h | 1u;
}

// A frame read past (`r` what was read) that is a device's identification
// with a restart's cause is still its restart: noted, so that its link is
// reset and it identifies before its next question.
void NotaReinicioDicho(DatosCom* datos, int r) {
  if (r != RX_VARIABLE) return;
  const EstadoEnlace& e = Estado();
  uint8_t dir = 0;
  if (ReiniciosDichosEn(e.ultima_variable, e.longitud_ultima_variable, &dir, 1) == 1) {
    TrazaPrintf("El equipo %d dijo que se reinició en una respuesta tardía", dir);
    datos->debido.NotaReinicio(dir);
  }
}

// One try: send, receive, note the time of the exchange. An answer that
// came late for an earlier frame is dropped and the receive goes on: the
// device's own comes behind it. `oida`: the try heard the device (an
// answer, a late or spoiled one too).
int Intento(DatosCom* datos, const uint8_t* trama, int longitud, int intento, bool* oida = nullptr) {
  if (TrazaActiva()) {
    TrazaPrintf("t_inter_mens=%d", static_cast<int>(ObtenRelojComms().AhoraMs() - datos->debido.t_ultimo_mensaje));
  }
  const uint8_t dir = DireccionTrama(trama, longitud);
  datos->debido.EmpiezaIntento();
  if (!procome_30s_envia_trama(datos, trama, longitud, intento)) {
    // Nothing went: nothing is waited for; the refusal said why.
    if (oida != nullptr) *oida = false;
    datos->debido.NotaIntento(true);
    datos->debido.NotaTrama(dir, ObtenRelojComms().AhoraMs());
    return RX_FALLO;
  }
  int r = procome_basico_rx_frame_2(datos, intento);
  bool descartada = false;
  for (int i = 0; i < kMaxTardias && Tardia(datos, trama, longitud, r); ++i) {
    TrazaPrintf("Se descarta una respuesta tardía que no responde a la trama enviada");
    ++Estado().tardias;
    descartada = true;
    NotaReinicioDicho(datos, r);
    const bool confirmacion = r == RX_FIJA && (Estado().ultima_fija[1] & 0x0F) == FUNCION_ACK;
    if (datos->debido.NotaTardia(dir, HuellaRespuesta(r), !PuedeResponder(trama, longitud, r),
                                 confirmacion && PideDatos(trama, longitud))) {
      // The device's last confirmation, which nothing else could bring
      // again: its answer to this frame, having lost the frame count.
      // Nothing of the frame's own is to come.
      TrazaPrintf("El equipo repite su última confirmación a una trama que no confirma: se reinició");
      PonErrorEnlace(ERRREINICIO);
      r = RX_FALLO;
      break;
    }
    r = RecibeTrama(datos, intento, true);
  }
  if (r != RX_FALLO && !PuedeResponder(trama, longitud, r)) {
    PonErrorEnlace(ERRAJENA);
    r = RX_FALLO;
  }
  if (r != RX_FALLO) {
    // A confirmation the frame's first try took: no other try of it can
    // bring a copy later.
    using Tomada = EnlaceDebido::Tomada;
    const bool confirmacion = r == RX_FIJA && (Estado().ultima_fija[1] & 0x0F) == FUNCION_ACK;
    const Tomada tomada = PideDatos(trama, longitud)     ? Tomada::DeDatos
                          : confirmacion && intento == 0 ? Tomada::Confirmacion
                                                         : Tomada::Otra;
    datos->debido.NotaRespuesta(dir, HuellaRespuesta(r), tomada);
  } else if (!PideDatos(trama, longitud)) {
    datos->debido.NotaSinConfirmar(dir);
  }
  const bool silencio = r == RX_FALLO && ErrorEnlace() == ERRTOUT;
  if (oida != nullptr) *oida = descartada || !silencio;
  datos->debido.NotaIntento(silencio);
  datos->debido.NotaTrama(dir, ObtenRelojComms().AhoraMs());
  return r;
}


}  // namespace

uint16_t ErrorEnlace() {
  return Estado().error;
}

bool EquipoPerdido() {
  return EquipoPerdidoPorFallo(ErrorEnlace());
}

bool RespuestaEnOtroEntramado() {
  return Estado().otro_entramado;
}

void PonErrorEnlace(uint16_t codigo) {
  Estado().error = codigo;
}

const uint8_t* UltimaTramaVariable(int* longitud) {
  if (longitud != nullptr) *longitud = Estado().longitud_ultima_variable;
  return Estado().ultima_variable;
}

const uint8_t* UltimaTramaFija() {
  return Estado().ultima_fija;
}

uint32_t RespuestasTardias() {
  return Estado().tardias;
}

bool AcdUltimaRespuesta() {
  return Estado().acd;
}

void ReiniciaEstadoEnlace() {
  Estado() = EstadoEnlace{};
}

void BorraTramasEnviadas() {
  EstadoEnlace& e = Estado();
  volatile uint8_t* v = e.trama_variable;
  for (std::size_t i = 0; i < sizeof e.trama_variable; ++i) v[i] = 0;
  volatile uint8_t* m = e.mensaje_tx;
  for (std::size_t i = 0; i < sizeof e.mensaje_tx; ++i) m[i] = 0;
}

int ConstruyeTramaFija(uint8_t direccion, uint8_t funcion, uint8_t fcv, uint8_t fcb, const uint8_t** trama) {
  uint8_t* t = Estado().trama_fija;
  t[0] = INICIO_TRAMA_FIJA;
  t[1] = Control(funcion, fcv, fcb);
  t[2] = direccion;
  t[3] = SumaComprobacion(t + 1, 2);
  t[4] = FIN_TRAMA;
  if (trama != nullptr) *trama = t;
  return TAM_TRAMA_FIJA;
}

int ConstruyeTramaVariable(uint8_t direccion, uint8_t funcion, uint8_t fcv, uint8_t fcb, const uint8_t* asdu,
                           int longitud_asdu, const uint8_t** trama) {
  if (trama != nullptr) *trama = nullptr;
  if (longitud_asdu < 0 || longitud_asdu > TAM_MAX_ASDU || (asdu == nullptr && longitud_asdu > 0)) {
    ASERCION_TEXTO(false, "lng_asdu <= 253");
    return 0;
  }
  uint8_t* t = Estado().trama_variable;
  const int l = longitud_asdu + 2;
  t[0] = INICIO_TRAMA_VARIABLE;
  t[1] = static_cast<uint8_t>(l);
  t[2] = static_cast<uint8_t>(l);
  t[3] = INICIO_TRAMA_VARIABLE;
  t[4] = Control(funcion, fcv, fcb);
  t[5] = direccion;
  if (longitud_asdu > 0) std::memcpy(t + 6, asdu, static_cast<std::size_t>(longitud_asdu));
  t[l + 4] = SumaComprobacion(t + 4, l);
  t[l + 5] = FIN_TRAMA;
  if (trama != nullptr) *trama = t;
  return longitud_asdu + 8;
}

bool procome_30s_envia_trama(DatosCom* datos, const uint8_t* trama, int longitud, int intento) {
  // The trace masks the login answers wherever they are dumped.
  FijaDetectorTramaClave(EsTramaClave);
  if (trama == nullptr || longitud <= 0 || longitud > TAM_MAX_TRAMA_VARIABLE) {
    ASERCION_TEXTO(false, "lng_trama <= TAM_MAX_TRAMA_VARIABLE");
    return false;
  }
  // A line that cannot be opened takes nothing. A question goes only to a
  // device reset and identified on the line as it is now: one that opened
  // again under it leaves it unsent. The look at the line is the emptying
  // of its input the frame needs anyway; the send does not look again.
  // Every refusal says its reason: the line's loss (ERRTOUT), or the
  // device's restart, which its emptying may have found said.
  const uint8_t dir = DireccionTrama(trama, longitud);
  const uint32_t reinicios = datos->debido.Reinicios(dir);
  if (!AbreLinea(datos, true)) {
    TrazaFallo("La línea está cerrada y no se abre: la trama no se envía", __FILE__, __LINE__);
    PonErrorEnlace(ERRTOUT);
    return false;
  }
  const bool pregunta = trama[0] == INICIO_TRAMA_VARIABLE;
  if (pregunta && !datos->debido.VaTrasReapertura(dir, true)) {
    TrazaFallo("La línea se abrió de nuevo: la pregunta no se envía antes de identificar al equipo", __FILE__,
               __LINE__);
    PonErrorEnlace(ERRTOUT);
    return false;
  }
  // The device said, in what was emptied before its question, that it
  // restarted: the question is asked again once its link is reset and it
  // identified, not of a device that lost its frame count. The
  // identification's own questions go.
  if (pregunta && datos->debido.Reinicios(dir) != reinicios && datos->debido.ReinicioAntesDePregunta(dir) &&
      !datos->debido.Identificando(dir)) {
    TrazaFallo("El equipo se reinició antes de la pregunta: no se envía", __FILE__, __LINE__);
    PonErrorEnlace(ERRREINICIO);
    return false;
  }
  // Every try sends the same bytes, prefix included, built afresh.
  uint8_t* mensaje = Estado().mensaje_tx;
  int n = 0;
  if (ConPrefijoEnvio(datos)) {
    EscribePrefijoRed(trama, longitud, mensaje);
    n = TAM_PREFIJO_RED;
  }
  std::memmove(mensaje + n, trama, static_cast<std::size_t>(longitud));
  n += longitud;
  TrazaTX(EsTls(datos), mensaje, n);
  EnviaMensajeCom(datos, mensaje, n, intento, false);
  return true;
}

int procome_basico_rx_frame_2(DatosCom* datos, int intento) {
  return RecibeTrama(datos, intento, false);
}

int procome_30s_escucha(DatosCom* datos) {
  TrazaPrintf("procome_30s_escucha()");
  const int r = RecibeTrama(datos, 0, true);
  datos->debido.NotaIntercambio(ObtenRelojComms().AhoraMs());
  return r;
}

namespace {

// Receives and checks one answer; `sigue`: the one behind the last, with no
// question between.
int RecibeTrama(DatosCom* datos, int intento, bool sigue) {
  EstadoEnlace& e = Estado();
  e.otro_entramado = false;
  if (sigue) {
    SigueRecibiendoCom(datos, intento);
  } else {
    RecibeMensajeCom(datos, intento);
  }
  const bool red = EsCanalRed(datos);
  if (ConPrefijoRecepcion(datos) && datos->time_out == 0) {
    const int n = static_cast<int>(datos->n_cars_rec);
    if (TrazaActiva()) TrazaTexto(BytesAHex(datos->buffer_rec, n < 30 ? n : 30, true, ' ').c_str());
    switch (QuitaPrefijoRed(datos->buffer_rec, &datos->n_cars_rec)) {
      case PrefijoRecibido::SinRespuesta:
        datos->time_out = 1;
        break;
      case PrefijoRecibido::Erroneo:
        e.error = ERRFMT;
        NotaOtroEntramado(e, datos, datos->buffer_rec, n);
        FallaRx("ERRFMT", __LINE__);
        return RX_FALLO;
      case PrefijoRecibido::Mensaje:
        break;
    }
  }
  if (datos->time_out != 0) {
    e.error = ERRTOUT;
    NotaOtroEntramado(e, datos, datos->buffer_rec, static_cast<int>(datos->n_cars_rec));
    if (red) TrazaHex(EsTls(datos), datos->buffer_rec, static_cast<int>(datos->n_cars_rec), "RX=");
    FallaRx("ERRTOUT", __LINE__);
    return RX_FALLO;
  }
  const int n = static_cast<int>(datos->n_cars_rec < static_cast<uint32_t>(TAM_BUFFER_REC) ? datos->n_cars_rec
                                                                                           : TAM_BUFFER_REC);
  std::memcpy(e.mensaje_rx, datos->buffer_rec, static_cast<std::size_t>(n));
  if (red) TrazaHex(EsTls(datos), e.mensaje_rx, n, "RX=");

  const TramaValidada v = ValidaTramaRecibida(e.mensaje_rx, n);
  switch (v.tipo) {
    case RX_VARIABLE:
      std::memcpy(e.ultima_variable, e.mensaje_rx, static_cast<std::size_t>(v.longitud));
      e.longitud_ultima_variable = v.longitud;
      e.acd = (e.ultima_variable[4] & BIT_ACD) != 0;
      return RX_VARIABLE;
    case RX_FIJA:
      std::memcpy(e.ultima_fija, e.mensaje_rx, TAM_TRAMA_FIJA);
      e.acd = (e.ultima_fija[1] & BIT_ACD) != 0;
      return RX_FIJA;
    case RX_CARACTER_SIMPLE:
      e.acd = false;
      return RX_CARACTER_SIMPLE;
    default:
      e.error = v.error;
      FallaRx(v.traza, __LINE__);
      return RX_FALLO;
  }
}

}  // namespace

bool AbreLinea(DatosCom* datos, bool para_trama) {
  std::vector<VistoEnLinea> visto;
  const bool abierta = AbreLineaSiCaida(datos, para_trama, &visto);
  for (const VistoEnLinea& v : visto) {
    if (v.reapertura) {
      datos->debido.NotaReapertura();
    } else {
      TrazaPrintf("El equipo %d dijo que se reinició en lo que se descarta antes de la trama", v.dir);
      datos->debido.NotaReinicio(v.dir);
    }
  }
  return abierta;
}

void EsperaAntesDeRepetir(DatosCom* datos, uint8_t dir, uint32_t pausa) {
  const uint32_t espera = datos->debido.EsperaAntesDeRepetir(dir, ObtenRelojComms().AhoraMs(), pausa);
  TrazaPrintf("sleep(%d) a...", static_cast<int>(espera));
  ObtenRelojComms().Espera(espera);
  TrazaPrintf("sleep(%d) ...b", static_cast<int>(espera));
}

namespace {

// A frame that every try failed: a device that only said again what it said
// before restarted, and may be silent for the next tries while it starts.
void FallanIntentos(DatosCom* datos, const uint8_t* trama, int longitud) {
  if (!datos->debido.NotaFalloIntentos(DireccionTrama(trama, longitud))) return;
  PonErrorEnlace(ERRREINICIO);
  TrazaFallo("El equipo repite una respuesta anterior a la trama: su enlace se reinició", __FILE__, __LINE__);
}

}  // namespace

bool procome_30s_send_confirm_reintentos(DatosCom* datos, const uint8_t* trama, int longitud, bool* quizas_tomada) {
  TrazaPrintf("S_C");
  int intentos = 0;
  uint32_t pausa = 0;
  if (quizas_tomada != nullptr) *quizas_tomada = false;
  // A try that went unconfirmed with no sign of the device's restart: the
  // device may have taken it.
  bool sin_acuse = false;
  datos->debido.EmpiezaIntercambio();
  if (!Reintentos(datos, 1, 0, &intentos, &pausa)) return false;
  if (intentos <= 0) PonErrorEnlace(ERRTOUT);
  for (int i = 0; i < intentos; ++i) {
    switch (Intento(datos, trama, longitud, i)) {
      case RX_FIJA: {
        const uint8_t control = Estado().ultima_fija[1];
        switch (control & 0x0F) {
          case FUNCION_ACK:
            PonErrorEnlace(ERR_ENLACE_OK);
            if ((control & BIT_DFC) != 0) datos->dfc = 1;
            return true;
          case FUNCION_NACK_OCUPADO:
            PonErrorEnlace(ERRBUSY);
            TrazaFallo("ERRBUSY (no necesariamente fallo)", __FILE__, __LINE__);
            return false;
          default:
            TrazaFallo("default", __FILE__, __LINE__);
            return false;
        }
      }
      case RX_CARACTER_SIMPLE:
        PonErrorEnlace(ERR_ENLACE_OK);
        return true;
      case RX_VARIABLE:
        TrazaFallo("T_FT1_2v", __FILE__, __LINE__);
        return false;
      default:
        // A frame refused before a restarted device's reset goes no more.
        if (ErrorEnlace() == ERRREINICIO && !datos->debido.ReinicioCierto()) {
          TrazaFallo("SEND_CONFIRM(reinicio)", __FILE__, __LINE__);
          return false;
        }
        if (!datos->debido.ReinicioTrasIntentos()) sin_acuse = true;
        TrazaPrintf("reint (no necesariamente fallo)");
        if (i < intentos - 1) EsperaAntesDeRepetir(datos, DireccionTrama(trama, longitud), pausa);
        break;
    }
  }
  TrazaFallo("SEND_CONFIRM(por reintentos)", __FILE__, __LINE__);
  FallanIntentos(datos, trama, longitud);
  if (quizas_tomada != nullptr) *quizas_tomada = ErrorEnlace() == ERRREINICIO && sin_acuse;
  return false;
}

namespace {

// Request/respond of at most `maximo` tries: a poll that keeps its FCB for a
// missing answer never sends it past the bound.
bool PideYResponde(DatosCom* datos, const uint8_t* trama, int longitud, int maximo) {
  TrazaPrintf("R_R");
  int intentos = 0;
  uint32_t pausa = 0;
  Estado().intentos = 0;
  Estado().oidos = 0;
  datos->debido.EmpiezaIntercambio();
  if (!Reintentos(datos, 3, 1000, &intentos, &pausa)) return false;
  intentos = std::min(intentos, maximo);
  if (intentos <= 0) PonErrorEnlace(ERRTOUT);
  for (int i = 0; i < intentos; ++i) {
    ++Estado().intentos;
    bool oida = false;
    const int r = Intento(datos, trama, longitud, i, &oida);
    if (oida) ++Estado().oidos;
    if (r == RX_VARIABLE) {
      // The answer came: what an earlier try or poll failed on is no reason
      // of this exchange any more.
      PonErrorEnlace(ERR_ENLACE_OK);
      return true;
    }
    if (r == RX_FIJA && (Estado().ultima_fija[1] & 0x0F) == FUNCION_NACK_SIN_DATOS) {
      TrazaPrintf("%s", EsTls(datos) ? "*" : "NACK recibido");
      PonErrorEnlace(ERRNACK);
      return false;
    }
    // A device that restarted for certain answers no other try.
    if (datos->debido.ReinicioCierto() || ErrorEnlace() == ERRREINICIO) break;
    if (i < intentos - 1) {
      TrazaPrintf("reint(1)");
      EsperaAntesDeRepetir(datos, DireccionTrama(trama, longitud), pausa);
    }
  }
  TrazaFallo("REQUEST_RESPOND por reint", __FILE__, __LINE__);
  FallanIntentos(datos, trama, longitud);
  return false;
}

}  // namespace

int IntentosUltimoSondeo() {
  return Estado().intentos;
}

int IntentosPregunta(const DatosCom* datos, uint32_t* pausa) {
  int intentos = 0;
  *pausa = 0;
  return Reintentos(datos, 3, 1000, &intentos, pausa) ? intentos : 0;
}

bool procome_30s_request_respond_reintentos(DatosCom* datos, const uint8_t* trama, int longitud) {
  return PideYResponde(datos, trama, longitud, INT_MAX);
}

namespace {

void TrazaFcbSinRespuesta(uint8_t direccion) {
  TrazaPrintf("Se cambia el FCB sin la respuesta anterior: el equipo la deja (dir=%d)", direccion);
}

// A class 1 poll as the link's owed state makes it (its FCB, the wait
// before it, its tries), traced; the wait is waited here.
SondeoDebido Sondeo(DatosCom* datos, uint8_t direccion) {
  int intentos = 0;
  uint32_t pausa = 0;
  if (!Reintentos(datos, 3, 1000, &intentos, &pausa)) intentos = 0;
  const SondeoDebido s = datos->debido.Sondeo(direccion, ObtenRelojComms().AhoraMs(), pausa, intentos);
  if (s.deja) TrazaFcbSinRespuesta(direccion);
  if (s.repite) TrazaPrintf("Se sondea con el mismo FCB: la respuesta anterior no llegó (%d)", s.sondeos);
  // A poll that keeps its FCB repeats the last one: paced as every repeat.
  if (s.espera > 0) EsperaAntesDeRepetir(datos, direccion, pausa);
  return s;
}

// Notes how a poll ended: an answer that arrived whole ends the keeping of
// the FCB; one that met the device's restart leaves nothing owed.
void NotaSondeo(DatosCom* datos, uint8_t direccion, bool llegada) {
  const EstadoEnlace& e = Estado();
  datos->debido.NotaSondeo(direccion, llegada, e.intentos, ObtenRelojComms().AhoraMs(), e.oidos);
}

}  // namespace

uint32_t RespuestasRendidas(const DatosCom* datos, uint8_t direccion) {
  return datos != nullptr ? datos->debido.Rendidas(direccion) : 0;
}

uint8_t FcbTramaNueva(DatosCom* datos, uint8_t direccion) {
  bool deja = false;
  const uint8_t fcb = datos->debido.FcbTramaNueva(direccion, &deja);
  if (deja) TrazaFcbSinRespuesta(direccion);
  return fcb;
}

bool procome_30s_reset_remote_link(DatosCom* datos, uint8_t direccion) {
  TrazaPrintf("procome_30s_reset_remote_link()");
  // The device forgets what it kept for the polls: no poll can get it back.
  datos->debido.EmpiezaReinicioEnlace(direccion);
  const uint8_t* trama = nullptr;
  const int n = ConstruyeTramaFija(direccion, FUNCION_RESET_ENLACE, 0, 0, &trama);
  const bool ok = procome_30s_send_confirm_reintentos(datos, trama, n);
  // Confirmed, the device's link starts afresh: what it held for earlier
  // questions went, the answers still to come of every question asked
  // before. Not, what called for the reset still does.
  datos->debido.ReinicioEnlaceTerminado(direccion, ok);
  return ok;
}

bool procome_30s_request_data_class_1(DatosCom* datos, uint8_t direccion, uint8_t* destino, int tam_destino,
                                      int* longitud) {
  TrazaPrintf("procome_30s_request_data_class_1()");
  if (longitud != nullptr) *longitud = 0;
  const SondeoDebido s = Sondeo(datos, direccion);
  const uint8_t* trama = nullptr;
  const int n = ConstruyeTramaFija(direccion, FUNCION_PETICION_CLASE_1, 1, s.fcb, &trama);
  const bool ok = PideYResponde(datos, trama, n, s.intentos);
  // A "no data" is an answer too.
  NotaSondeo(datos, direccion, ok || ErrorEnlace() == ERRNACK);
  if (!ok) return false;
  const uint8_t* v = Estado().ultima_variable;
  const int l = v[1];
  if (destino != nullptr) {
    if (l > tam_destino) {
      ASERCION_TEXTO(false, "L <= tam_destino");
      return false;
    }
    std::memcpy(destino, v + 6, static_cast<std::size_t>(l));
  }
  if (longitud != nullptr) *longitud = l;
  return true;
}

int procome_30s_sondeo_unico(DatosCom* datos, uint8_t direccion) {
  TrazaPrintf("procome_30s_sondeo_unico()");
  const SondeoDebido s = Sondeo(datos, direccion);
  const uint8_t* trama = nullptr;
  const int n = ConstruyeTramaFija(direccion, FUNCION_PETICION_CLASE_1, 1, s.fcb, &trama);
  datos->debido.EmpiezaIntercambio();
  bool oida = false;
  Estado().intentos = 1;
  const int r = Intento(datos, trama, n, 0, &oida);
  Estado().oidos = oida ? 1 : 0;
  if (r == RX_FALLO) FallanIntentos(datos, trama, n);
  NotaSondeo(datos, direccion, r == RX_VARIABLE || r == RX_FIJA);
  return r;
}

bool procome_30s_easdu_fija_inf(uint8_t type_id, uint8_t* inf) {
  return EasduFijaInf(type_id, inf);
}

int procome_30s_ts_easdu(const uint8_t* asdu, int longitud) {
  const int fallo = FalloEasdu(asdu, longitud);
  switch (fallo) {
    case 0:
      break;
    case 1:
      TrazaPrintf("procome_30s_ts_easdu() devuelve 1!,VSQ,  pAsdu->TypeID=%d", asdu[0]);
      break;
    case 2:
      TrazaPrintf("procome_30s_ts_easdu() devuelve 2!,COT,  pAsdu->TypeID=%d", asdu[0]);
      break;
    case 4:
      TrazaPrintf("procome_30s_ts_easdu() devuelve 4!,FUN,  pAsdu->TypeID=%d", asdu[0]);
      break;
    case 8:
      TrazaPrintf("procome_30s_ts_easdu() devuelve 8!,INF,  pAsdu->TypeID=%d", asdu[0]);
      break;
    default:
      TrazaPrintf("procome_30s_ts_easdu() devuelve -1!, pAsdu->TypeID=%d",
                  asdu == nullptr || longitud < 1 ? -1 : asdu[0]);
      break;
  }
  return fallo;
}
