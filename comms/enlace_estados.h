#pragma once
// The link to one device address as one machine, with no I/O: the states
// it can be in, the events the line and the device bring, and, for each
// state and event, the state that follows and what the link does. The
// owed-answer part (EnlaceDebido) keeps the counts and the clock, and says
// which state an address is in; the services ask the machine what to do
// and do it. Every state has its way out: some run of events leads back to
// the settled state, and no event leaves a state undefined.

#include <cstdint>

enum class FaseEnlace : uint8_t {
  Asentado,          // nothing owed, the device known: a question goes
  Debida,            // an answer is missing: its polls keep the FCB, no question goes
  CotaAlcanzada,     // the polls reached the bound: the next frame moves the FCB on and the device drops it
  SilencioTrasCota,  // past the bound the device is silent: its polls keep the FCB, toward a bound of their own
  Reiniciado,        // the device restarted: its link is reset and it identifies before the next question
  Rendida,           // the answer owed was given up: the same reset and identification first
  Reabierta,         // the line opened again: what is owed was polled, the reset and identification go next
  ReabiertaDebida,   // the line opened again owing an answer: it is polled for before the reset
  DebidaAntesDeReset,  // restarted, and a poll since owes its answer: polled for first
  OtroEquipo,        // another device than the one identified answers there: nothing goes to it
  RendidaDebida,     // an answer given up, and a poll since owes its answer: polled for first
  // The line opened again while the device was silent past the bound: what
  // is owed is polled for, each silence toward the bound of its own.
  ReabiertaSilencio,
  ReabiertaCota,           // the line opened again with the polls at the bound: the next poll moves the FCB on
  ReabiertaRendida,        // the line opened again and the answer owed was given up: reset first, no asking again
  ReabiertaRendidaDebida,  // the same, and a poll since owes its answer: polled for first
  kNum
};

enum class EventoEnlace : uint8_t {
  Pregunta,            // a question is to go
  Respuesta,           // an answer came whole (a "no data" too)
  SondeoSinRespuesta,  // a poll missed its answer, within the bound
  Cota,                // the polls with one FCB reached the bound
  SilencioRinde,       // the silence past the bound reached its own bound (SilencioRinde)
  Reinicio,            // the device restarted: its last answer said again, an identification unasked
  ReinicioCierto,      // a try heard the device's last confirmation where none can come: restarted, at once
  Reapertura,          // the line opened again after its far end went
  ResetConfirmado,     // the link's reset was confirmed and the same device identified
  ResetFallido,        // the reset or the identification failed
  OtroIdentificado,    // another device identified at the address
  LineaNueva,          // a new line (a new session) to the device
  // How a question failed, as the link's error says (EventoDeFallo).
  Ocupado,             // the device was busy and did not take it
  Silencio,            // nothing whole came back
  Estropeada,          // an answer came spoiled (checksum)
  SinDatos,            // the device said it had nothing for it (a refusal of data)
  Ajena,               // only answers to other questions came
  MalFormada,          // the answer came, but out of sequence, too long or not forming one
  // What a question that failed is to the link once its failure is noted:
  // asked again, or its failure stands (TrasPreguntaFallida).
  PreguntaFallida,     // it failed with what it met (not the restart): a line opened again under it, or not
  ReinicioEnPregunta,  // it failed with the device's restart (the link's error says so)
  LineaCaida,          // the line's far end went under it (opened again since, or still to open)
  // The FCB moved on while an answer was missing (a new frame, the link's
  // reset): the device drops that answer.
  Deja,
  // The answer missing is one the device can give again: nothing waits for
  // it, and the next frame moves the FCB on.
  NoDebida,
  // An exchange's question went, or may have: until the device answers it
  // whole, it may hold answers of it that are no answer to the next one.
  Intercambio,
  // The device answered the exchange whole (a refusal, or busy: it took
  // nothing), or what it held was emptied: it holds nothing more of it.
  Atendido,
  // A line takes up the answer another one left owed (a new session, or a
  // line opened again to the device that owed it): its polls keep that
  // FCB. In a silence past the bound, the silence's polls count on.
  DebidaTomada,
  SilencioTomado,
  kNum
};

enum class AccionEnlace : uint8_t {
  Nada,                 // nothing goes for this event: what it says is noted
  Pregunta,             // the question goes
  Sondea,               // poll for what is owed, keeping the FCB; no question goes meanwhile
  SondeaDejando,        // the next frame moves the FCB on: the device drops the answer it kept
  ReiniciaEIdentifica,  // the link's reset and the device's identification go before the question
  RepiteTrasPausa,      // the same question again after the line's pause (busy), within its tries
  PreguntaDeNuevo,      // the question is asked again, after the reset and identification if due
  AbandonaTodo,         // the device dropped everything it held: the open kept answers say so
  CortaIntercambio,     // no more tries of the frame: it met the device's restart
  Falla,                // the question fails with its reason
  Rehusa,               // nothing goes: the device is not the one identified
  DejaRespuesta,        // the device dropped the answer it kept saying: the open kept answers learn it
  kNum
};

// Whether a transition leaves the device holding answers of a failed
// exchange, which its link empties before the next question: as it was, it
// may (Pone), or it holds none (Quita).
enum class VaciadoEnlace : uint8_t { Queda, Pone, Quita };

struct TransicionEnlace {
  FaseEnlace siguiente;
  AccionEnlace accion;
  VaciadoEnlace vaciado = VaciadoEnlace::Queda;
};

// The table: what follows `evento` in `estado`. Defined for every pair.
TransicionEnlace Transicion(FaseEnlace estado, EventoEnlace evento);

// The states of a line that opened again, owing or not: until the reset and
// the identification went, no question goes to the address.
bool FaseReabierta(FaseEnlace estado);

// The event by which a line takes up an answer another left owed in
// `estado`: DebidaTomada, SilencioTomado past the bound; kNum for a state
// that owes nothing a line can take up.
EventoEnlace EventoDeDebidaTomada(FaseEnlace estado);

// Restarts (or lines opened again) one question meets before that is its
// reason: each time the device is reset and identified, and the question
// asked again.
constexpr int MAX_REINICIOS_PREGUNTA = 2;

// A question failed (`evento` PreguntaFallida, ReinicioEnPregunta,
// LineaCaida, or ResetFallido when it failed behind the reset and the
// identification it went after) and
// left the address in `estado`: PreguntaDeNuevo while the table says so and
// `veces` (counted here) does not pass MAX_REINICIOS_PREGUNTA; else what
// the table says (Falla, or Rehusa for another device).
AccionEnlace TrasPreguntaFallida(FaseEnlace estado, EventoEnlace evento, int* veces);

// Whether the device holds nothing more for an exchange that ended so: it
// ended well, or the device did not take its question because it was
// busy. After a lost, spoiled or foreign answer, a refusal of data or a
// restart it may (or its link is reset first).
bool NadaRetenidoTrasFallo(uint16_t error);

// Whether a records poll that missed its answer with `error` asks the
// device to say it again (the poll keeps its FCB): not for a refusal of
// data (no answer is there yet) nor for an answer to another question.
bool SondeoRepetidoPorFallo(uint16_t error);

// The event a question's failure is, from the link's error (ErrorEnlace):
// a line fault (Silencio, Estropeada), busy, a refusal of data, an answer
// that is not the question's, one spoiled in its form, the device's
// restart, another device. `EventoEnlace::kNum` for no fault of the link
// or the device (no error, a cancel, a local fault).
EventoEnlace EventoDeFallo(uint16_t error);
// Whether the failure lost the question's answer on the line (the device
// may have taken the question, or answered it where nobody took it, or the
// line reached another device), rather than a fault of no link.
bool PerdidaEnLinea(uint16_t error);
// Whether a read that changes nothing in the device is asked again for the
// failure: a line fault, busy or a restart.
bool PreguntaOtraVezPorFallo(uint16_t error);

// Whether the device did not take a question whose frame failed so: busy,
// it refused the frame; restarted, it lost it. No answer to it is to come.
bool PreguntaNoTomada(uint16_t error);

// The busy tries of a question: `ocupados` busy answers so far (counted
// here), of `intentos` requests in all. RepiteTrasPausa while another may
// go, Falla once they are spent.
AccionEnlace TrasOcupado(int* ocupados, int intentos);

// The askings of a read the device can answer again (a settings set, its
// values) that failed: how many it met the device busy, and how many it
// failed for the line.
struct LecturaRepetida {
  int ocupados = 0;
  int fallos = 0;
};
// What follows such a read that failed with the link's `error`:
// RepiteTrasPausa for a busy device within `intentos_ocupado` requests in
// all; PreguntaDeNuevo for a fault of the line within `intentos_linea`
// askings in all; else Falla: a restart (the link asked it again itself
// until its restarts were spent), a fault of the device's own answer, the
// tries spent, or no fault of the link.
AccionEnlace TrasLecturaFallida(uint16_t error, LecturaRepetida* r, int intentos_ocupado, int intentos_linea);

// Whether the link's error lost the device to the session: nothing came
// back in time, it restarted and lost the question, or the line leads to
// another device. The session is then opened anew before the next question.
bool EquipoPerdidoPorFallo(uint16_t error);

// Whether the device was too busy to take the question (the link's error).
bool OcupadoPorFallo(uint16_t error);

// The records rule. A device hands each pending record out once: every
// message of a records answer a read took and did not finish is kept
// (respuestas_guardadas.h, guardadas_linea.h) with what the device still
// owes of it, for the next read of those records; only records are owed
// across questions, and what came whole is kept wherever it arrives.
// What a read of pending records shows: first, once, what was kept for the
// same records under any pending selection, as far as it came whole (past
// a gap the device made, the records it cut are not shown); then, unless
// that answer answers its own selection too (ContestaSeleccion: an "all
// pending" one answers every one), its own selection, asked of the device.
// "All" and a read between dates take nothing kept. A read asked again
// gathers its answer afresh.
// What it says: how many of the records it shows were handed out to an
// earlier read under another selection, and which; and that records the
// device handed out may be lost only where it saw a cause of it
// (DiceRegistrosPerdidos). A line that closes and opens again, or a
// confirmation the line spoiled, is none: the device says its answer again
// to the polls that keep the FCB, and nothing is said.
struct CausasRegistrosPerdidos {
  // An answer came that cannot be given whole: a message numbered past
  // those taken (the device dropped one), out of sequence, or unreadable.
  bool hueco = false;
  // The device restarted (its identification unasked, its last answer said
  // again where a new one was due) under an answer it owed, or after a try
  // of a request it may have taken.
  bool reinicio = false;
  // An answer closed with nothing of it, though the device handed it out:
  // the bound made the device drop it, or the device answered a later
  // question first though it had confirmed this one.
  bool sin_respuesta = false;
  // An answer the device owed was given up under the read.
  bool rendida = false;
  // What was kept for the address was another device's, or is held for
  // the device identified while the line leads to another.
  bool otro_equipo = false;
};
bool DiceRegistrosPerdidos(const CausasRegistrosPerdidos& causas);

// Answers in a row that give an exchange nothing it can use (of another
// question, or adding nothing) before the device is given up (ERREXCESO,
// or ERRAJENA when only answers to other questions came): a device that
// keeps saying it has data would otherwise be polled for ever.
constexpr int MAX_RESPUESTAS_SIN_USO = 32;
// One more such answer, counted in `sin_uso` (a use resets the count):
// whether the device is polled on. Every exchange's bound is this one.
bool OtraRespuestaSinUso(int* sin_uso);

// Names for the trace and for tests.
const char* NombreFase(FaseEnlace estado);
const char* NombreEvento(EventoEnlace evento);
const char* NombreAccion(AccionEnlace accion);
