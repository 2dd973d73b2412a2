#pragma once
// What the link owes each device address and is owed by it, with no I/O:
// the frame-count bit, the polls sent with it whose answer never arrived
// whole (how many frames, and since when), whether the device dropped an
// answer or everything it held, and whether it may still hold answers of a
// failed exchange. The link asks it before every frame that goes (which FCB,
// and how long to wait first) and feeds it every poll's outcome, with the
// clock's time: a repeat of a frame is paced as the line's tries whatever
// the line answered, so that the bound of the polls with one FCB spans the
// time it was meant to on every line. It is fed every try's outcome too,
// and asked whether an exchange whose tries all failed met a restart.
// A silence of any length costs at most the one message the bound makes
// the device drop: the polls of that silence keep the FCB after it.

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
// ever. Once this many of those polls heard nothing, or the first of them
// was this many of the line's pauses between tries ago, the answer still
// owed is given up: the device's link is reset and it identifies before
// the next question, and the records it handed out and did not give whole
// are said to be lost ("All" shows them). On a network line of the usual
// pause (1 s) that is 96 polls, or 96 s, after the 32 of the bound.
constexpr int MAX_SONDEOS_SILENCIO_DEBIDA = 3 * MAX_SONDEOS_MISMO_FCB;
// What `respuesta_abandonada` says the device dropped: the answer a poll was
// missing (the FCB toggled), or everything it held (its link was reset, or
// it restarted).
constexpr uint8_t ABANDONO_MENSAJE = 1;
constexpr uint8_t ABANDONO_TODO = 2;

// The pause before a device that said it has nothing yet for a question
// (NACK 9) is polled again.
constexpr uint32_t PAUSA_SIN_DATOS_MS = 500;

constexpr int NUM_DIRECCIONES_DEBIDAS = 256;

// An answer a line leaves owed when it closes, for the next line to the
// same end point and address: the FCB its polls keep, how many frames they
// sent with it toward the bound, and the clock ms of the first of them and
// of the last frame (the next repeat is paced from it).
struct RespuestaDebida {
  uint8_t fcb = 0;
  uint8_t sondeos = 0;
  uint64_t t_primer_sondeo = 0;
  uint64_t t_ultima_trama = 0;
  bool tras_cota = false;  // the bound made the device drop a message in this silence
  uint8_t silencio = 0;    // polls of that silence past the bound that heard nothing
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

struct EnlaceDebido {
  uint8_t fcb[NUM_DIRECCIONES_DEBIDAS] = {};  // 0x00 or 0x20 per link address
  // A poll with the current FCB missed its answer: the device says it again
  // while it sees the same FCB, so the next polls keep it (up to the bound).
  uint8_t falta[NUM_DIRECCIONES_DEBIDAS] = {};
  // Poll frames sent with the current FCB that count toward the bound.
  uint8_t sondeos_mismo_fcb[NUM_DIRECCIONES_DEBIDAS] = {};
  // The bound made the device drop the message it kept saying, and the
  // answer after it is missing: a silence costs no more, so the polls that
  // hear nothing keep the FCB; only one that hears an answer (spoiled, or
  // one said again) counts toward another bound.
  uint8_t tras_cota[NUM_DIRECCIONES_DEBIDAS] = {};
  // Polls of the silence past the bound that heard nothing: at
  // MAX_SONDEOS_SILENCIO_DEBIDA (or as many of the line's pauses since the
  // first of them) the answer owed is given up (Rendida).
  uint8_t silencio_tras_cota[NUM_DIRECCIONES_DEBIDAS] = {};
  // The line's pause between tries, as the last poll was told it: what
  // paces the bound of the silence past the bound in time.
  uint32_t pausa_linea = 0;
  // The answer owed was given up past the bound: the device's link is reset
  // and it identifies before its next question, whatever it holds.
  uint8_t rendida[NUM_DIRECCIONES_DEBIDAS] = {};
  // A mark of the last answer the address gave that a frame took (0 none):
  // a new frame answered with it again met a device that restarted.
  uint32_t huella_ultima[NUM_DIRECCIONES_DEBIDAS] = {};
  // That last answer is a confirmation that only the one try of its frame
  // could give, with no earlier confirmation that may still come, and no
  // frame a confirmation answers went unconfirmed since: neither a copy of
  // it nor a confirmation like it can be on its way, so the device saying
  // it again is the device's restart, at once.
  uint8_t confirmacion_unica[NUM_DIRECCIONES_DEBIDAS] = {};
  // A frame a confirmation answers went unconfirmed, and no request for
  // data was answered since: its confirmation may still come, late. The
  // device answers in order, so a request's answer comes after it.
  uint8_t sin_confirmar[NUM_DIRECCIONES_DEBIDAS] = {};
  // The FCB was toggled while an answer was still missing, so the device
  // dropped it (ABANDONO_MENSAJE), or its link started afresh and it dropped
  // everything it held (ABANDONO_TODO): the open kept answers learn it.
  uint8_t respuesta_abandonada[NUM_DIRECCIONES_DEBIDAS] = {};
  // The device restarted and its link was not reset since: the next
  // question goes after the reset and the device's identification.
  uint8_t reiniciado[NUM_DIRECCIONES_DEBIDAS] = {};
  // Clock ms when the last frame to the address ended (answered or not),
  // and when the first poll of the missing answer was.
  uint64_t t_ultima_trama[NUM_DIRECCIONES_DEBIDAS] = {};
  uint64_t t_primer_sondeo[NUM_DIRECCIONES_DEBIDAS] = {};
  // Clock ms when the line's last exchange ended, whatever its address; the
  // line's opening counts as one.
  uint64_t t_ultimo_mensaje = 0;
  // A frame to the address ended at `ahora`: every repeat to it is paced
  // from then. The one clock of the link's exchanges.
  void NotaTrama(uint8_t dir, uint64_t ahora) {
    t_ultima_trama[dir] = ahora;
    t_ultimo_mensaje = ahora;
  }
  // An exchange of no address (the line's opening, a listen) ended at `ahora`.
  void NotaIntercambio(uint64_t ahora) { t_ultimo_mensaje = ahora; }
  // The line opened again (its far end had gone) and the address's link was
  // not reset since: once what it owes is polled, its reset and its
  // identification go before its next question.
  uint8_t reabierta[NUM_DIRECCIONES_DEBIDAS] = {};
  // The device at the address is not known since the line opened again:
  // what it hands out is held for the device that identifies there.
  uint8_t desconocido[NUM_DIRECCIONES_DEBIDAS] = {};

  // The tries of one exchange (every try of one frame): what the device's
  // answers to them say about its link. The last try heard only the
  // device's last answer again, which cannot be its frame's, and then
  // nothing: the device restarted and lost the frame count. An answer that
  // came late for an earlier frame, and then silence, is no restart. A try
  // that hears the device's last confirmation said again where none like it
  // can be on its way (`confirmacion_unica`), to a frame no confirmation
  // answers, met the restart for certain: the exchange ends there.
  bool repite_ultima = false;
  // The try under way read past an answer that came late, the last of
  // them the address's last answer said again.
  bool tardia_repetida = false;
  // A try of the exchange met the device's restart for certain.
  bool reinicio_cierto = false;
  // An exchange starts: what an earlier one's tries heard says nothing of it.
  void EmpiezaIntercambio() {
    repite_ultima = false;
    reinicio_cierto = false;
  }
  // A try starts: nothing read past yet.
  void EmpiezaIntento() { tardia_repetida = false; }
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
  bool NotaTardia(uint8_t dir, uint32_t huella, bool ajena = false, bool confirmacion_a_sondeo = false) {
    tardia_repetida = EsUltimaRespuesta(dir, huella);
    if (tardia_repetida && ajena && confirmacion_unica[dir] != 0 &&
        Ante(dir, EventoEnlace::ReinicioCierto).accion == AccionEnlace::CortaIntercambio) {
      reinicio_cierto = true;
    }
    if (confirmacion_a_sondeo) {
      if (confirmaciones_en_camino[dir] > 0) {
        --confirmaciones_en_camino[dir];
      } else {
        tardia_repetida = true;
      }
    }
    return reinicio_cierto;
  }
  // Whether a try of the exchange met the restart for certain: no more go.
  bool ReinicioCierto() const { return reinicio_cierto; }
  // What counts as an answer that came late: one that cannot answer the
  // frame sent (`puede_responder` false), or one with another behind it
  // (`detras`): a device answers each frame once, in order.
  static bool Tardia(bool puede_responder, bool detras) { return !puede_responder || detras; }
  // What a frame took: a request's answer (data, or a fixed frame that is
  // no confirmation), a confirmation its frame's first try took, or another
  // (a confirmation a later try took, which the device may say again to it).
  enum class Tomada : uint8_t { Otra, Confirmacion, DeDatos };
  // A frame of the address took the answer whose mark is `huella`.
  void NotaRespuesta(uint8_t dir, uint32_t huella, Tomada tomada = Tomada::Otra) {
    huella_ultima[dir] = huella;
    // The device answers in order: no earlier frame's confirmation comes now.
    confirmaciones_en_camino[dir] = 0;
    if (tomada == Tomada::DeDatos) sin_confirmar[dir] = 0;
    confirmacion_unica[dir] = tomada == Tomada::Confirmacion && sin_confirmar[dir] == 0 ? 1 : 0;
  }
  // A try of a frame that a confirmation answers heard none of its own: its
  // confirmation may still come, late, like the last one.
  void NotaSinConfirmar(uint8_t dir) {
    sin_confirmar[dir] = 1;
    confirmacion_unica[dir] = 0;
    if (confirmaciones_en_camino[dir] < UINT8_MAX) ++confirmaciones_en_camino[dir];
  }
  // Tries of frames a confirmation answers that heard none since the last
  // answer a frame took: each confirmation may still come, late, once.
  uint8_t confirmaciones_en_camino[NUM_DIRECCIONES_DEBIDAS] = {};
  // Whether a late answer read past, of mark `huella`, is the address's
  // last answer said again.
  bool EsUltimaRespuesta(uint8_t dir, uint32_t huella) const {
    return huella != 0 && huella_ultima[dir] == huella;
  }
  // A try ended, having heard nothing of its own (`sin_respuesta`) or not,
  // after what it read past (NotaTardia). The last try's says what the
  // exchange met, unless one met the restart for certain.
  void NotaIntento(bool sin_respuesta) { repite_ultima = reinicio_cierto || (tardia_repetida && sin_respuesta); }
  // Every try of the exchange failed: whether that is the device's restart
  // rather than its silence.
  bool ReinicioTrasIntentos() const { return repite_ultima; }
  // Every try of the exchange to the address failed: when that is the
  // device's restart, it is noted (NotaReinicio), and true.
  bool NotaFalloIntentos(uint8_t dir) {
    if (!repite_ultima) return false;
    NotaReinicio(dir);
    return true;
  }

  // Whether the polls for the address's missing answer reached the bound:
  // the next one toggles the FCB, and the device drops that answer.
  bool CotaAlcanzada(uint8_t dir) const {
    return falta[dir] != 0 && sondeos_mismo_fcb[dir] >= MAX_SONDEOS_MISMO_FCB;
  }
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
  bool RespuestaPendiente(uint8_t dir) const { return falta[dir] != 0 && !CotaAlcanzada(dir); }
  // Whether the silence past the bound, `silencio` polls that heard nothing
  // whose first was at `desde`, is long enough at `ahora` (on a line of
  // `pausa` ms between tries) for the answer owed to be given up.
  static bool SilencioRinde(int silencio, uint64_t desde, uint64_t ahora, uint32_t pausa) {
    if (silencio <= 0) return false;
    if (silencio >= MAX_SONDEOS_SILENCIO_DEBIDA) return true;
    return pausa > 0 && ahora > desde && ahora - desde >= uint64_t{pausa} * MAX_SONDEOS_SILENCIO_DEBIDA;
  }
  // Whether the answer the address owed was given up and its link is not
  // reset since.
  bool Rendida(uint8_t dir) const { return rendida[dir] != 0; }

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
    return RestoDePausa(t_ultima_trama[dir], ahora, pausa);
  }
  // The next class 1 poll of the address at `ahora`, on a line of
  // `intentos` tries and `pausa` ms between them: its FCB (as FcbSondeo),
  // its wait (as EsperaAntesDeSondeo) and its tries, never past the bound.
  SondeoDebido Sondeo(uint8_t dir, uint64_t ahora, uint32_t pausa, int intentos);
  // A poll of `tramas` frames ended at `ahora`: its answer arrived whole (a
  // "no data" too), or its frames count toward the bound: every one, or,
  // once the bound made the device drop a message in this silence, only the
  // `oidas` that heard something; the others count toward the bound of
  // that silence (SilencioRinde), past which the answer is given up: the
  // device dropped everything (ABANDONO_TODO), and its link is reset before
  // the next question (Rendida, ReinicioAntesDePregunta).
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
  // polls kept is lost to them. Once confirmed, the device dropped
  // everything it held: nothing is left to empty.
  void EmpiezaReinicioEnlace(uint8_t dir);
  void ReinicioEnlaceConfirmado(uint8_t dir);
  // What the device dropped since the last call (ABANDONO_*; 0 nothing), and
  // forgets it.
  uint8_t TomaAbandono(uint8_t dir);

  // The line opened again after its far end went away: behind it may stand
  // the same devices or others. Every address's link is reset, and its
  // device identified, before its next question; until then what the
  // polls get is held.
  void NotaReapertura();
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
  bool VaTrasReapertura(uint8_t dir, bool pregunta) const {
    return !pregunta || !FaseReabierta(Fase(dir));
  }
  // The address's reset and identification go (on the line as it is now).
  // After a restart they go until the reset is confirmed; after the line
  // opened again until a device identifies there (IdentificacionFallida).
  void EmpiezaIdentificacion(uint8_t dir) { reabierta[dir] = 0; }
  // The reset or the identification behind a line that opened again
  // failed: nobody identified there yet, so the question they went before
  // fails with their reason and the next one goes behind them again, never
  // straight to whatever device answers at the address.
  void IdentificacionFallida(uint8_t dir) {
    if (desconocido[dir] != 0) reabierta[dir] = 1;
  }
  // The device gave its identification: it is known again, and what was
  // held is its own or another device's by that identification.
  void NotaIdentificado(uint8_t dir) { desconocido[dir] = 0; }
  // Another device than the one identified before identified on the line
  // opened again: nothing more goes to the address until the line opens
  // again (and leads to the device identified) or a new line is opened.
  uint8_t otro_equipo[NUM_DIRECCIONES_DEBIDAS] = {};
  bool OtroEquipo(uint8_t dir) const { return Ante(dir, EventoEnlace::Pregunta).accion == AccionEnlace::Rehusa; }
  // Whether what the address's device hands out is held: the line opened
  // again and no device identified there since.
  bool Retenido(uint8_t dir) const { return desconocido[dir] != 0; }

  // The answer the address still owes, for a new line to it to take up;
  // nothing when none is missing.
  std::optional<RespuestaDebida> Debida(uint8_t dir) const;
  // A new line takes up the answer an earlier one left owed: its polls keep
  // that FCB and count on toward the same bound, the first of them paced
  // from the earlier line's last frame, and the device may hold answers it
  // has not said. A line with an exchange of its own left there keeps its
  // own (false).
  bool TomaDebida(uint8_t dir, const RespuestaDebida& debida);

  // The state of the address's link as the machine of the link sees it
  // (enlace_estados.h): of the flags above that hold, the one that decides
  // what goes next, in the order a question meets them.
  FaseEnlace Fase(uint8_t dir) const;
  // What the machine does on `evento` in the address's state.
  TransicionEnlace Ante(uint8_t dir, EventoEnlace evento) const { return Transicion(Fase(dir), evento); }

  // Whether an exchange of the address failed after the device may have
  // taken its question, so that the device may still hold answers that are
  // not for the next: its link is emptied first. Written here only.
  bool QuedaPorVaciar(uint8_t dir) const { return enlace_por_vaciar[dir] != 0; }
  void PorVaciar(uint8_t dir, bool por_vaciar) { enlace_por_vaciar[dir] = por_vaciar ? 1 : 0; }

  // Whether the device of the address answered its last exchange (whole, a
  // refusal or busy too): a question it leaves unconfirmed after that met
  // a device that went silent since, as one does while it restarts.
  bool Respondia(uint8_t dir) const { return respondio[dir] != 0; }
  void NotaFinIntercambio(uint8_t dir, bool respondio_entero) { respondio[dir] = respondio_entero ? 1 : 0; }

 private:
  uint8_t enlace_por_vaciar[NUM_DIRECCIONES_DEBIDAS] = {};
  uint8_t respondio[NUM_DIRECCIONES_DEBIDAS] = {};
};
