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

#include <cstdint>
#include <optional>

// Poll frames sent to an address with the same FCB, their answer missing,
// before a frame toggles it after all: the device then drops the answer it
// keeps. Every frame counts, each try of a poll and the polls of every
// exchange meanwhile alike; a retry never passes the bound.
constexpr int MAX_SONDEOS_MISMO_FCB = 32;
// What `respuesta_abandonada` says the device dropped: the answer a poll was
// missing (the FCB toggled), or everything it held (its link was reset, or
// it restarted).
constexpr uint8_t ABANDONO_MENSAJE = 1;
constexpr uint8_t ABANDONO_TODO = 2;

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
};

struct EnlaceDebido {
  uint8_t fcb[NUM_DIRECCIONES_DEBIDAS] = {};  // 0x00 or 0x20 per link address
  // An exchange failed after the device may have taken its question, so the
  // device may still hold answers that are not for the next.
  uint8_t enlace_por_vaciar[NUM_DIRECCIONES_DEBIDAS] = {};
  // Poll frames sent with the current FCB whose answer never arrived whole.
  // The device says its last answer again while it sees the same FCB, so the
  // next polls keep it (up to the bound).
  uint8_t sondeos_mismo_fcb[NUM_DIRECCIONES_DEBIDAS] = {};
  // The FCB was toggled while an answer was still missing, so the device
  // dropped it (ABANDONO_MENSAJE), or its link started afresh and it dropped
  // everything it held (ABANDONO_TODO): the open kept answers learn it.
  uint8_t respuesta_abandonada[NUM_DIRECCIONES_DEBIDAS] = {};
  // Clock ms when the last poll of the address was answered or given up,
  // and when the first poll of the missing answer was.
  uint64_t t_ultima_trama[NUM_DIRECCIONES_DEBIDAS] = {};
  uint64_t t_primer_sondeo[NUM_DIRECCIONES_DEBIDAS] = {};

  // The tries of one exchange (every try of one frame): what the device's
  // answers to them say about its link. A try that heard the device, but
  // only answers that cannot be its frame's and then nothing, heard a device
  // repeating what it said before the frame, as one whose link restarted
  // and lost the frame count does.
  bool solo_tardias = false;
  // An exchange starts: what an earlier one's tries heard says nothing of it.
  void EmpiezaIntercambio() { solo_tardias = false; }
  // A try ended: it read answers past as late ones (`tardias`), and then
  // heard nothing of its own (`sin_respuesta`).
  void NotaIntento(bool tardias, bool sin_respuesta);
  // Every try of the exchange failed: whether that is the device's restart
  // rather than its silence.
  bool ReinicioTrasIntentos() const { return solo_tardias; }

  // Whether an answer of the address is missing while its polls still keep
  // the FCB: until it comes or the bound is reached no new question goes.
  bool RespuestaPendiente(uint8_t dir) const {
    return sondeos_mismo_fcb[dir] > 0 && sondeos_mismo_fcb[dir] < MAX_SONDEOS_MISMO_FCB;
  }
  // Frames a poll may still send with the kept FCB before the bound; 0 when
  // the next poll toggles it (no answer is missing, or the bound is reached).
  int SondeosRestantes(uint8_t dir) const {
    return RespuestaPendiente(dir) ? MAX_SONDEOS_MISMO_FCB - sondeos_mismo_fcb[dir] : 0;
  }

  // The FCB of a new frame to the address (a question): toggled. Toggled
  // while a poll's answer is missing, it tells the device to drop it.
  uint8_t FcbTramaNueva(uint8_t dir);
  // The FCB of a class 1 poll: the last poll's while its answer is missing
  // and the bound is not reached, so that the device says that answer again
  // instead of dropping it; else a new frame's.
  uint8_t FcbSondeo(uint8_t dir);
  // Whether a read still waits, at clock ms `ahora`, for the address's
  // missing answer: it is missing, and less time went than a records read's
  // polls take on the line, the poll and its `repeticiones` repeats of
  // `t_intentos` ms each (the line's tries, each the wait of an answer and
  // the pause), counted from the first poll that missed it (its end, when
  // it is noted: its own tries are part of that time). A device silent for
  // good costs that, not the bound's frames, whatever the line's times are.
  bool SigueEsperaDebida(uint8_t dir, uint64_t ahora, uint64_t t_intentos, int repeticiones) const;
  // Whether a read asks nothing at `ahora`, and polls nothing either: the
  // address's answer is still missing past that time and the next asking's
  // draining (one more poll's tries), and the address had a frame less than
  // a poll's tries ago. A run of questions to a device silent that long
  // ends at once; one asked later polls for the answer again.
  bool DebidaSinSondeo(uint8_t dir, uint64_t ahora, uint64_t t_intentos, int repeticiones) const;
  // How long to wait, at clock ms `ahora`, before a poll that keeps its FCB
  // (a repeat of the last one): what is left of the line's `pausa` since
  // the last frame to the address ended. 0 for any other frame.
  uint32_t EsperaAntesDeSondeo(uint8_t dir, uint64_t ahora, uint32_t pausa) const;
  // A poll of `tramas` frames ended at `ahora`: its answer arrived whole (a
  // "no data" too), or every frame of it is counted toward the bound.
  void NotaSondeo(uint8_t dir, bool llegada, int tramas, uint64_t ahora);
  // The device restarted (it said an answer to a frame before this one, or
  // identified itself unasked): it lost every answer it owed, and the polls
  // that keep the FCB would only hear its last answer again.
  void NotaReinicio(uint8_t dir);
  // A reset of the address's link goes: the FCB starts at 0, and what the
  // polls kept is lost to them. Once confirmed, the device dropped
  // everything it held: nothing is left to empty.
  void EmpiezaReinicioEnlace(uint8_t dir);
  void ReinicioEnlaceConfirmado(uint8_t dir);
  // What the device dropped since the last call (ABANDONO_*; 0 nothing), and
  // forgets it.
  uint8_t TomaAbandono(uint8_t dir);

  // The answer the address still owes, for a new line to it to take up;
  // nothing when none is missing.
  std::optional<RespuestaDebida> Debida(uint8_t dir) const;
  // A new line takes up the answer an earlier one left owed: its polls keep
  // that FCB and count on toward the same bound, the first of them paced
  // from the earlier line's last frame, and the device may hold answers it
  // has not said. A line with an exchange of its own left there keeps its
  // own (false).
  bool TomaDebida(uint8_t dir, const RespuestaDebida& debida);
};
