#pragma once
// What the link owes each device address and is owed by it, with no I/O:
// the state of the address's link (enlace_estados.h), which only the
// table's transitions move, and the data beside it: the frame-count bit,
// the frames sent with it whose answer never arrived whole (how many, and
// since when), the polls of a silence past the bound, what the device
// dropped, whether it may still hold answers of a failed exchange, and
// what the question under way met. The link asks it before every frame
// that goes (which FCB, and how long to wait first) and feeds it every
// poll's outcome, with the clock's time: a repeat of a frame is paced as
// the line's tries whatever the line answered, so that the bound of the
// polls with one FCB spans the time it was meant to on every line. It is
// fed every try's outcome too, and asked whether an exchange whose tries
// all failed met a restart.
// A silence of any length costs at most the one message the bound makes
// the device drop: the polls of that silence keep the FCB after it. Only
// a silence past a bound of its own, counted in polls that heard nothing,
// gives the answer up.

#include <cstdint>
#include <optional>

#include "comms/enlace_estados.h"

// Poll frames sent to an address with the same FCB, their answer missing,
// before a frame toggles it after all: the device then drops the answer it
// keeps. Every frame counts, each try of a poll and the polls of every
// exchange meanwhile alike; a retry never passes the bound.
constexpr int MAX_SONDEOS_MISMO_FCB = 32;
// Past the bound the device stays silent: its polls keep the FCB, so that
// the silence costs the one message the bound made it drop, but not for
// ever. Once this many of those polls heard nothing at all (every try of
// each silent), the answer still owed is given up: the device's link is
// reset and it identifies before the next question, and the records it
// handed out and did not give whole are said to be lost ("All" shows
// them). A poll that hears the device ends the silence's count only when
// its answer arrives; one that hears a spoiled answer counts toward the
// bound of the FCB instead. The count is the address's on this line: a new
// line starts it afresh. On a network line (three tries a second apart)
// that is about five minutes of a silent device.
constexpr int MAX_SONDEOS_SILENCIO_DEBIDA = 3 * MAX_SONDEOS_MISMO_FCB;
// What `TomaAbandono` says the device dropped: the answer a poll was
// missing (the FCB toggled), everything it held (its link was reset, or it
// restarted), or everything because the answer owed was given up (the read
// under which that came says what may be lost; nothing is left to say it
// again). Each takes the place of the ones before it.
constexpr uint8_t ABANDONO_MENSAJE = 1;
constexpr uint8_t ABANDONO_TODO = 2;
constexpr uint8_t ABANDONO_RENDIDA = 3;

// The pause before a device that said it has nothing yet for a question
// (NACK 9) is polled again.
constexpr uint32_t PAUSA_SIN_DATOS_MS = 500;

constexpr int NUM_DIRECCIONES_DEBIDAS = 256;

// An answer a line leaves owed when it closes, for the next line to the
// same end point and address: the state it was owed in (a silence past the
// bound, or not), the FCB its polls keep, how many frames they sent with
// it toward the bound, and the clock ms of the first of them and of the
// last frame (the next repeat is paced from it).
struct RespuestaDebida {
  FaseEnlace fase = FaseEnlace::Debida;
  uint8_t fcb = 0;
  uint8_t sondeos = 0;
  uint64_t t_primer_sondeo = 0;
  uint64_t t_ultima_trama = 0;
};

// A class 1 poll as the owed state makes it: its FCB, whether it repeats
// the last poll's (that answer is missing) or toggles it while an answer is
// missing (the device drops it), the frames sent with the FCB so far, the
// wait before it, and the tries it may send before the bound.
struct SondeoDebido {
  uint8_t fcb = 0;
  bool repite = false;
  bool deja = false;
  int sondeos = 0;
  uint32_t espera = 0;
  int intentos = 0;
};

// The link to one address on one line: its state and the data beside it.
struct EnlaceDireccion {
  // The state: moved only by the table's transitions (Transicion).
  FaseEnlace fase = FaseEnlace::Asentado;
  uint8_t fcb = 0;  // 0x00 or 0x20
  // Frames sent with the current FCB whose answer is missing, toward the
  // bound (MAX_SONDEOS_MISMO_FCB). Past the bound only those that heard
  // something count: a silence costs no more than the message dropped.
  uint8_t sondeos_mismo_fcb = 0;
  // Polls of the silence past the bound that heard nothing, toward
  // MAX_SONDEOS_SILENCIO_DEBIDA.
  uint8_t silencio = 0;
  // Clock ms when the last frame to the address ended (answered or not),
  // and when the first poll of the missing answer was.
  uint64_t t_ultima_trama = 0;
  uint64_t t_primer_sondeo = 0;
  // A mark of the last answer the address gave that a frame took (0 none):
  // a new frame answered with it again met a device that restarted.
  uint32_t huella_ultima = 0;
  // That last answer is a confirmation that only the one try of its frame
  // could give, with no earlier confirmation that may still come, and no
  // frame a confirmation answers went unconfirmed since: neither a copy of
  // it nor a confirmation like it can be on its way, so the device saying
  // it again is the device's restart, at once.
  bool confirmacion_unica = false;
  // A frame a confirmation answers went unconfirmed, and no request for
  // data was answered since: its confirmation may still come, late. The
  // device answers in order, so a request's answer comes after it.
  bool sin_confirmar = false;
  // Tries of frames a confirmation answers that heard none since the last
  // answer a frame took: each confirmation may still come, late, once.
  uint8_t confirmaciones_en_camino = 0;
  // What the device dropped since the open kept answers last learnt it
  // (ABANDONO_*; 0 nothing).
  uint8_t abandono = 0;
  // The device at the address is not known since the line opened again:
  // what it hands out is held for the device that identifies there.
  bool desconocido = false;
  // An exchange of the address failed after the device may have taken its
  // question: it may still hold answers that are not for the next one.
  bool por_vaciar = false;
  // The device answered the address's last exchange (whole, a refusal or
  // busy too).
  bool respondio = false;
  // The reset and the identification of the address are under way: their
  // own questions (a password) go, behind no other reset.
  bool identificando = false;
  // The question under way: the device confirmed it; or every try of it
  // met silence from a device that had answered the exchange before (one
  // that restarts as the question goes says so once it is back).
  bool pregunta_tomada = false;
  bool pregunta_sin_acuse = false;
  // Answers owed that were given up on this line so far, and restarts of
  // the device noted: a read compares the counts before and after it to
  // say what it met.
  uint32_t rendidas = 0;
  uint32_t reinicios = 0;
};

struct EnlaceDebido {
  // Clock ms when the line's last exchange ended, whatever its address; the
  // line's opening counts as one.
  uint64_t t_ultimo_mensaje = 0;

  // The address's link, as the table has it and its data.
  const EnlaceDireccion& Direccion(uint8_t dir) const { return d_[dir]; }
  // The FCB the address's next frame that keeps it carries.
  uint8_t& Fcb(uint8_t dir) { return d_[dir].fcb; }
  uint8_t Fcb(uint8_t dir) const { return d_[dir].fcb; }

  // The state of the address's link (enlace_estados.h).
  FaseEnlace Fase(uint8_t dir) const { return d_[dir].fase; }
  // Told of every transition the states of a line's addresses make, before
  // the next (tests follow the table with it); none by default.
  using Observador = void (*)(uint8_t dir, FaseEnlace antes, EventoEnlace evento, TransicionEnlace t);
  static Observador& ObservadorTransiciones() {
    static Observador observador = nullptr;
    return observador;
  }
  // What the machine does on `evento` in the address's state.
  TransicionEnlace Ante(uint8_t dir, EventoEnlace evento) const { return Transicion(Fase(dir), evento); }

  // A frame to the address ended at `ahora`: every repeat to it is paced
  // from then. The one clock of the link's exchanges.
  void NotaTrama(uint8_t dir, uint64_t ahora) {
    d_[dir].t_ultima_trama = ahora;
    t_ultimo_mensaje = ahora;
  }
  // An exchange of no address (the line's opening, a listen) ended at `ahora`.
  void NotaIntercambio(uint64_t ahora) { t_ultimo_mensaje = ahora; }

  // The tries of one exchange (every try of one frame): what the device's
  // answers to them say about its link. The last try heard only the
  // device's last answer again, which cannot be its frame's, and then
  // nothing: the device restarted and lost the frame count. An answer that
  // came late for an earlier frame, and then silence, is no restart. A try
  // that hears the device's last confirmation said again where none like it
  // can be on its way (`confirmacion_unica`), to a frame no confirmation
  // answers, met the restart for certain: the exchange ends there.
  // An exchange starts: what an earlier one's tries heard says nothing of it.
  void EmpiezaIntercambio() {
    repite_ultima_ = false;
    reinicio_cierto_ = false;
  }
  // A try starts: nothing read past yet.
  void EmpiezaIntento() { tardia_repetida_ = false; }
  // The try read past an answer, of mark `huella`, that came late or cannot
  // answer its frame (`ajena`): a restart shows as the address's last answer
  // said again, and only as that; any other answer read past is one that
  // came late. True when that is the restart for certain (see
  // `confirmacion_unica`): the try hears nothing more of its own.
  // A confirmation read past by a poll (`confirmacion_a_sondeo`) is one
  // that came late only while a try of a frame a confirmation answers is
  // still unconfirmed (`confirmaciones_en_camino`): each such try brings
  // one at most. Past them it is the device's last answer said again, as
  // to a poll whose FCB it takes for the one it answered: when the try
  // then hears nothing of its own, the device lost the frame count, and
  // would say it to every poll that keeps that FCB.
  bool NotaTardia(uint8_t dir, uint32_t huella, bool ajena = false, bool confirmacion_a_sondeo = false);
  // Whether a try of the exchange met the restart for certain: no more go.
  bool ReinicioCierto() const { return reinicio_cierto_; }
  // What counts as an answer that came late: one that cannot answer the
  // frame sent (`puede_responder` false), or one with another behind it
  // (`detras`): a device answers each frame once, in order.
  static bool Tardia(bool puede_responder, bool detras) { return !puede_responder || detras; }
  // What a frame took: a request's answer (data, or a fixed frame that is
  // no confirmation), a confirmation its frame's first try took, or another
  // (a confirmation a later try took, which the device may say again to it).
  enum class Tomada : uint8_t { Otra, Confirmacion, DeDatos };
  // A frame of the address took the answer whose mark is `huella`.
  void NotaRespuesta(uint8_t dir, uint32_t huella, Tomada tomada = Tomada::Otra);
  // A try of a frame that a confirmation answers heard none of its own: its
  // confirmation may still come, late, like the last one.
  void NotaSinConfirmar(uint8_t dir);
  // Whether a late answer read past, of mark `huella`, is the address's
  // last answer said again.
  bool EsUltimaRespuesta(uint8_t dir, uint32_t huella) const {
    return huella != 0 && d_[dir].huella_ultima == huella;
  }
  // A try ended, having heard nothing of its own (`sin_respuesta`) or not,
  // after what it read past (NotaTardia). The last try's says what the
  // exchange met, unless one met the restart for certain.
  void NotaIntento(bool sin_respuesta) { repite_ultima_ = reinicio_cierto_ || (tardia_repetida_ && sin_respuesta); }
  // Every try of the exchange failed: whether that is the device's restart
  // rather than its silence.
  bool ReinicioTrasIntentos() const { return repite_ultima_; }
  // Every try of the exchange to the address failed: when that is the
  // device's restart, it is noted (NotaReinicio), and true.
  bool NotaFalloIntentos(uint8_t dir) {
    if (!repite_ultima_) return false;
    NotaReinicio(dir);
    return true;
  }

  // Whether the polls for the address's missing answer reached the bound:
  // the next one toggles the FCB, and the device drops that answer.
  bool CotaAlcanzada(uint8_t dir) const {
    return Fase(dir) == FaseEnlace::CotaAlcanzada || Fase(dir) == FaseEnlace::ReabiertaCota;
  }
  // Whether a poll of the address missed its answer with the current FCB
  // (owed, or at the bound): a new frame makes the device drop it.
  bool Falta(uint8_t dir) const { return RespuestaPendiente(dir) || CotaAlcanzada(dir); }
  // Whether a read whose answer is still missing polls once more past the
  // bound: that poll toggles the FCB, the device drops the message it kept
  // saying and gives what follows. Once a read (`pasada` its note of it).
  bool SondeaTrasCota(uint8_t dir, bool* pasada) const {
    if (*pasada || !CotaAlcanzada(dir)) return false;
    *pasada = true;
    return true;
  }
  // The one rule of a restart, and of a line opened again, whatever the
  // question and whoever asks it: an exchange that met the device's restart
  // (noted here) or a line that opened again leaves its question to be
  // asked again, once the device's link is reset and it identified
  // (ReinicioAntesDePregunta), up to MAX_REINICIOS_PREGUNTA of one
  // question (`reinicios` counts them); past them, or in any other state
  // the failure left (a device given up, one whose reset was confirmed and
  // did not come back), the failure is its reason. `evento` as
  // TrasPreguntaFallida takes it.
  bool PreguntaDeNuevoTrasReinicio(uint8_t dir, int* reinicios,
                                   EventoEnlace evento = EventoEnlace::ReinicioEnPregunta) const {
    return TrasPreguntaFallida(Fase(dir), evento, reinicios) == AccionEnlace::PreguntaDeNuevo;
  }
  // Whether an answer of the address is missing while its polls still keep
  // the FCB: until it comes or the bound is reached no new question goes.
  bool RespuestaPendiente(uint8_t dir) const { return Ante(dir, EventoEnlace::Pregunta).accion == AccionEnlace::Sondea; }
  // Whether the answer the address owed was given up and its link is not
  // reset since.
  bool Rendida(uint8_t dir) const;
  // Answers the address owed that were given up on this line so far.
  uint32_t Rendidas(uint8_t dir) const { return d_[dir].rendidas; }
  // Restarts of the device noted on this line so far.
  uint32_t Reinicios(uint8_t dir) const { return d_[dir].reinicios; }
  // Whether the device restarted and its link was not reset since.
  bool Reiniciado(uint8_t dir) const;

  // The FCB of a new frame to the address (a question): toggled. Toggled
  // while a poll's answer is missing, it tells the device to drop it
  // (`deja`).
  uint8_t FcbTramaNueva(uint8_t dir, bool* deja = nullptr);
  // The FCB of a class 1 poll: the last poll's while its answer is missing
  // and the bound is not reached, so that the device says that answer again
  // instead of dropping it; else a new frame's.
  uint8_t FcbSondeo(uint8_t dir);
  // How long to wait, at clock ms `ahora`, before a poll that keeps its FCB
  // (a repeat of the last one): what is left of the line's `pausa` since
  // the last frame to the address ended. 0 for any other frame.
  uint32_t EsperaAntesDeSondeo(uint8_t dir, uint64_t ahora, uint32_t pausa) const;
  // The pacing of every repeat (a try of a frame after a failed one, a poll
  // that keeps its FCB): what is left of `pausa` at `ahora` since the last
  // frame ended at `desde`.
  static uint32_t RestoDePausa(uint64_t desde, uint64_t ahora, uint32_t pausa);
  // How long to wait, at clock ms `ahora`, before a frame repeats one to the
  // address, whatever the line answered: another try of a frame that failed
  // (`pausa` the line's pause between tries), a poll after the device said
  // it had nothing yet (PAUSA_SIN_DATOS_MS). What is left of the pause since
  // the last frame to the address ended.
  uint32_t EsperaAntesDeRepetir(uint8_t dir, uint64_t ahora, uint32_t pausa) const {
    return RestoDePausa(d_[dir].t_ultima_trama, ahora, pausa);
  }
  // The next class 1 poll of the address at `ahora`, on a line of
  // `intentos` tries and `pausa` ms between them: its FCB (as FcbSondeo),
  // its wait (as EsperaAntesDeSondeo) and its tries, never past the bound.
  SondeoDebido Sondeo(uint8_t dir, uint64_t ahora, uint32_t pausa, int intentos);
  // A poll of `tramas` frames ended at `ahora`: its answer arrived whole (a
  // "no data" too), or its frames count toward the bound: every one, or,
  // once the bound made the device drop a message in this silence, only the
  // `oidas` that heard something; a poll none of whose frames heard
  // anything counts toward the bound of that silence, past which the answer
  // is given up: the device dropped everything (ABANDONO_RENDIDA), and its link
  // is reset before the next question (Rendida, ReinicioAntesDePregunta).
  void NotaSondeo(uint8_t dir, bool llegada, int tramas, uint64_t ahora, int oidas = 0);
  // The answer missing is one the device can give again (settings, values,
  // an identification), which no kept answer waits for: it is not owed, and
  // its question is asked again. The next frame moves the FCB on, and the
  // device drops it.
  void NoDebida(uint8_t dir);
  // The device restarted (it said an answer to a frame before this one, or
  // identified itself unasked): it lost every answer it owed, and the polls
  // that keep the FCB would only hear its last answer again.
  void NotaReinicio(uint8_t dir);
  // An answer of TypeID `recibido` came where one of `esperado` was asked:
  // an identification (ASDU 5) no question asked for is the device's after
  // it restarted, noted as such (true).
  bool NotaNoPedida(uint8_t dir, uint8_t esperado, uint8_t recibido);
  // A reset of the address's link goes: the FCB starts at 0, and what the
  // polls kept is lost to them. Confirmed (`confirmado`), the device dropped
  // everything it held: nothing is left to empty; not, the state that
  // called for it stays.
  void EmpiezaReinicioEnlace(uint8_t dir);
  void ReinicioEnlaceTerminado(uint8_t dir, bool confirmado);
  void ReinicioEnlaceConfirmado(uint8_t dir) { ReinicioEnlaceTerminado(dir, true); }
  // What the device dropped since the last call (ABANDONO_*; 0 nothing), and
  // forgets it.
  uint8_t TomaAbandono(uint8_t dir);
  // Whether the device dropped something the open kept answers have not
  // learnt yet.
  bool HayAbandono(uint8_t dir) const { return d_[dir].abandono != 0; }

  // The line opened again after its far end went away: behind it may stand
  // the same devices or others. Every address's link is reset, and its
  // device identified, before its next question; until then what the
  // polls get is held.
  void NotaReapertura();
  // How many times the line opened again so far: an exchange that sees it
  // grow lost its line under it.
  uint32_t Reaperturas() const { return reaperturas_; }
  // What goes before the address's next question on a line that opened
  // again, or to a device that restarted: the polls of an answer it owes
  // first (nothing while one is missing), then its link's reset and its
  // identification (true).
  bool ReinicioAntesDePregunta(uint8_t dir) const {
    return Ante(dir, EventoEnlace::Pregunta).accion == AccionEnlace::ReiniciaEIdentifica;
  }
  // Whether a frame may go to the address on a line that opened again and
  // whose device is not reset yet: the polls of what it owes and the reset
  // itself, never a question (a variable frame), which would reach a device
  // nobody identified.
  bool VaTrasReapertura(uint8_t dir, bool pregunta) const { return !pregunta || !FaseReabierta(Fase(dir)); }
  // The address's reset and identification go, or ended: the questions of
  // the identification itself (a password) go behind no other reset.
  void EmpiezaIdentificacion(uint8_t dir) { d_[dir].identificando = true; }
  void TerminaIdentificacion(uint8_t dir) { d_[dir].identificando = false; }
  bool Identificando(uint8_t dir) const { return d_[dir].identificando; }
  // The reset or the identification behind a line that opened again
  // failed: nobody identified there yet, so the question they went before
  // fails with their reason and the next one goes behind them again, never
  // straight to whatever device answers at the address.
  void IdentificacionFallida(uint8_t dir);
  // The device gave its identification: it is known again, and what was
  // held is its own or another device's by that identification.
  void NotaIdentificado(uint8_t dir) { d_[dir].desconocido = false; }
  // Another device than the one identified before identified on the line
  // opened again: nothing more goes to the address until the line opens
  // again (and leads to the device identified) or a new line is opened.
  void NotaOtroEquipo(uint8_t dir);
  bool OtroEquipo(uint8_t dir) const { return Ante(dir, EventoEnlace::Pregunta).accion == AccionEnlace::Rehusa; }
  // Whether what the address's device hands out is held: the line opened
  // again, or a new line took up what a closed one owed, and no device
  // identified there since.
  bool Retenido(uint8_t dir) const { return d_[dir].desconocido; }
  void Retiene(uint8_t dir) { d_[dir].desconocido = true; }

  // The answer the address still owes, for a new line to it to take up;
  // nothing when none is missing.
  std::optional<RespuestaDebida> Debida(uint8_t dir) const;
  // A line takes up the answer an earlier one left owed: its polls keep
  // that FCB and count on toward the same bound, the first of them paced
  // from the earlier line's last frame, and the device may hold answers it
  // has not said; the silence's own count starts afresh. A line with an
  // exchange of its own left there keeps its own (false).
  bool TomaDebida(uint8_t dir, const RespuestaDebida& debida);

  // Whether an exchange of the address failed after the device may have
  // taken its question, so that the device may still hold answers that are
  // not for the next: its link is emptied first. Moved by the table only:
  // an exchange's question went, or may have (AbreIntercambio); the device
  // answered it whole, or what it held was emptied (CierraIntercambio); a
  // reset confirmed, an answer owed taken up by a line.
  bool QuedaPorVaciar(uint8_t dir) const { return d_[dir].por_vaciar; }
  void AbreIntercambio(uint8_t dir) { Aplica(dir, EventoEnlace::Intercambio); }
  void CierraIntercambio(uint8_t dir) { Aplica(dir, EventoEnlace::Atendido); }

  // Whether the device of the address answered its last exchange (whole, a
  // refusal or busy too): a question it leaves unconfirmed after that met
  // a device that went silent since, as one does while it restarts.
  bool Respondia(uint8_t dir) const { return d_[dir].respondio; }
  void NotaFinIntercambio(uint8_t dir, bool respondio_entero) { d_[dir].respondio = respondio_entero; }

  // The question of an exchange of the address starts: nothing is known of
  // it yet. Its frame was confirmed (`confirmada`), or every try of it
  // failed with `error`.
  void EmpiezaPregunta(uint8_t dir) {
    d_[dir].pregunta_tomada = false;
    d_[dir].pregunta_sin_acuse = false;
  }
  void NotaPregunta(uint8_t dir, bool confirmada, uint16_t error);
  // A question of the address that failed with `error`, not a records
  // question (whose answer is owed and kept for the next asking): whether
  // the device, silent to it after it took it or after answering its last
  // exchange, may be one that restarts and is to be emptied now, its
  // restart the question's reason. Not when the restart is known already,
  // nor while an answer is still owed.
  bool VaciaTrasSilencio(uint8_t dir, uint16_t error) const;

 private:
  // Moves the address's state by `evento`, as the table says; the action.
  AccionEnlace Aplica(uint8_t dir, EventoEnlace evento);
  // The FCB moved on (a new frame, the link's reset): a missing answer is
  // dropped (Deja), and nothing is counted toward the bounds any more.
  void DejaFalta(uint8_t dir, bool* deja = nullptr);

  EnlaceDireccion d_[NUM_DIRECCIONES_DEBIDAS] = {};
  uint32_t reaperturas_ = 0;
  bool repite_ultima_ = false;
  // The try under way read past an answer that came late, the last of
  // them the address's last answer said again.
  bool tardia_repetida_ = false;
  // A try of the exchange met the device's restart for certain.
  bool reinicio_cierto_ = false;
};
