#pragma once
// The answers a device still owes to questions the link gave up on, with no
// I/O: which message of the device goes to which open question (its TypeID,
// INF and selection, and the next message number), where it goes after
// messages the device dropped, what the device's drops do to them, and
// whose device they belong to. The link feeds it each message that comes
// and traces what it says happened: nothing here writes a trace.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comms/enlace_debido.h"
#include "comms/tramas_ft12.h"

// A service's own test that the first message of an answer (its ASDU,
// checksum and end octets excluded) is the one its question (the ASDU sent)
// asks for, beyond the TypeID and the INF the link services test themselves.
using RespuestaPedida = bool (*)(const uint8_t* respuesta, int n_respuesta, const uint8_t* pregunta, int n_pregunta);

// Times a records read polls again, with the same FCB, when a poll of it
// got no answer it could read: the device says its last answer again. The
// emptying of a link polls again as many times.
constexpr int kRepeticionesRegistros = 2;

constexpr int kTamAreaRecepcion = 256;  // L is one octet
// The cause of transmission of a device's negative acknowledgement: a
// records request it refuses is answered with it.
constexpr uint8_t COT_RECHAZO = 21;
// Messages of one kept answer at most: the largest records answer's.
constexpr std::size_t kMaxMensajesGuardados = 8192;
// Messages in a row an answer may have lost and still be placed.
constexpr int kMaxMensajesPerdidos = 63;

// The number of the message after `tomados` of a multi-message answer:
// 1 to 127, then 1 again.
uint8_t NumeroTras(std::size_t tomados);
// Whether message `numero` of a multi-message answer, `tomados` of whose
// messages were taken and whose next is `siguiente`, is one already taken:
// a copy the device said again, its poll tried again, or an earlier one.
bool EsCopia(uint8_t numero, uint8_t siguiente, std::size_t tomados);

// A message of a kept answer, as the receive area holds it (the ASDU, its
// checksum and end octets), at its place in the answer: 0 the first; the
// places of messages the device dropped stay empty.
struct MensajeGuardado {
  uint32_t posicion = 0;
  std::vector<uint8_t> asdu;
};

// The answer of a records read that failed (events, faults, historicals,
// tabulated data: a device hands its pending records out once), kept for the
// same question asked again: the question's ASDU and the answer's messages
// taken so far. Nothing else is kept: the device gives it again.
struct RespuestaRegistros {
  uint8_t dir = 0;
  uint64_t orden = 0;  // when its question went: answers come in that order
  std::vector<uint8_t> pregunta;
  uint8_t esperado = 0;  // the answer's TypeID
  std::vector<MensajeGuardado> mensajes;
  // The identification (ASDU 5) of the device that handed it out, as the
  // last one of the line's end point and address said it; empty when none
  // identified yet.
  std::string identidad;
  bool completa = false;    // its last message came
  bool abandonada = false;  // the device dropped a message of it: what follows comes past a gap
  bool cerrada = false;     // nothing more of it will come
  // Closed as it waited because the device's link started afresh (it
  // restarted, or its link was reset): what the device held for it may be
  // lost, whatever comes after.
  bool cerrada_por_reinicio = false;
  // The device dropped a message of it, at any time: what that message
  // carried is lost.
  bool mensaje_dejado = false;
  // Kept, or polled, while the line had opened again and no device had
  // identified there since: no read takes it until one does, and only the
  // device that handed it out gets it.
  bool retenida = false;
  // The device confirmed its question: it hands an answer out for it,
  // whatever it holds (one with no records too). Closed with nothing of it
  // by the answer to a later question, it is one the device lost.
  bool tomada = false;
  // What the device still owed of the address's answers as the line that
  // polled for them last left it (its state, the FCB its polls keep, their
  // count toward the bound): a new line, or the line opened again back to
  // the device that handed it out, polls for it so before anything else.
  // None while nothing is owed.
  std::optional<RespuestaDebida> debida;
};

bool Abierta(const RespuestaRegistros& g);
// The place after the last message taken.
uint32_t Posiciones(const RespuestaRegistros& g);
// Whether nothing of the answer came and nothing more will, though the
// device may have handed records out for it: a message of it the device
// dropped, its restart or reset closed it, or the answer to a later
// question closed it though the device took its question (not a give-up,
// which the read under which it came said).
bool PerdidaSinNada(const RespuestaRegistros& g);
// An answer of which nothing more comes and nothing is left to give goes;
// one PerdidaSinNada stays, empty, for the next read of its question to
// say that what the device handed out for it may be lost.
void Limpia(std::vector<RespuestaRegistros>* lista);
// The information length of the answer's messages that had more behind
// them, when they all have one: a message the device dropped had it too.
// 0 when it is not known.
int TamMensajesIntermedios(const RespuestaRegistros& g);
// Whether two records questions ask for the same records: the same ASDU but
// for the selection of pending records (all, the first, the last). The
// device hands a pending record out once, whichever selection asked for it:
// what was kept for one of them is owed to the next read of any.
bool MismosRegistros(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
// Whether the answer kept for `guardada` answers the records question
// `pregunta` of the same records (MismosRegistros): an "all pending" one
// answers every pending selection, any other only its own. One that does
// not leaves the read to ask its own selection too, after it.
bool ContestaSeleccion(const std::vector<uint8_t>& guardada, const std::vector<uint8_t>& pregunta);
// Whether the records question selects the first or the last pending
// record (130, 131): its answer is one message.
bool SeleccionDeUnRegistro(const std::vector<uint8_t>& pregunta);
// Whether the first message of an answer, `l` octets as the receive area
// holds it, can answer the records question: a selection of the first or
// the last pending record (130, 131) gets one message with one record at
// most.
bool AdmiteSeleccion(const std::vector<uint8_t>& pregunta, const uint8_t* asdu, int l);
// Whether the ASDU of `l` octets (as the receive area holds it) is one of
// the kept question's answer: its TypeID, its INF where the table of
// expected ASDUs leaves the INF free, and the expected header.
bool EsDeLaPregunta(const RespuestaRegistros& g, const uint8_t* asdu, int l);
// A records read's test of a message of its answer (its ASDU, checksum and
// end octets excluded), as the link's polls make it: one without the
// expected header stood in front of the answer (it is dropped and the read
// listens on for its own), unless it is the device's refusal of the
// question; a first message must answer the question's selection.
bool MensajeRegistrosPedido(const uint8_t* respuesta, int n_respuesta, const uint8_t* pregunta, int n_pregunta);

enum class Anadido { Ajeno, Anadido, Copia };

// Where a message went in a kept answer (`anadido`), and whether it was
// placed past messages the device dropped: `perdidos` of them before it,
// at the start of the answer (`al_principio`) or after what was taken.
struct Colocacion {
  Anadido anadido = Anadido::Ajeno;
  uint8_t numero = 0;
  int perdidos = 0;
  bool al_principio = false;
};

// Places the message of a variable frame in the kept answer it belongs to:
// of its question's answer and numbered next, the first being number 1 and
// one its question's selection admits. A copy of one taken is dropped.
// After a message the device dropped, the next is placed past the gap,
// when the size of the message lost is known; after a first message it
// dropped, wherever its number puts it.
Colocacion ColocaEnGuardada(RespuestaRegistros* g, const uint8_t* v, int lv);

// What placing a message of the device among the open kept answers did,
// for the link to trace: each placement tried (copies and gaps said there),
// the answers being filled that lost their rest (their messages taken), and
// the earlier questions' answers closed (theirs).
struct DestinoMensaje {
  Anadido anadido = Anadido::Ajeno;
  std::vector<Colocacion> colocaciones;
  std::vector<std::size_t> sin_resto;
  std::vector<std::size_t> cerradas;
};

// An answer came whole and the device says it has nothing more: it answers
// its questions in order, so the open questions of `abiertas` asked before
// `orden` will get nothing more. Those with nothing in them close (lost,
// when the device took their question); one that was being filled keeps the
// part that came. The messages of each closed.
std::vector<std::size_t> CierraAnteriores(const std::vector<RespuestaRegistros*>& abiertas, uint64_t orden);

// A message the device gave (a variable frame) goes to the open question it
// answers, of `abiertas` (the oldest question's first; `propia`, the read's
// own, among them when it is open): the continuation of an answer being
// filled (the oldest first); else, a first message, to the read's own
// question when it answers it, or to the oldest open question it answers.
// An answer being filled that a new first message does not continue lost
// its rest: the device has begun the next. The last message of an answer,
// with nothing more in the device (`acd` false), closes the questions asked
// before it.
DestinoMensaje ColocaEnAbiertas(const std::vector<RespuestaRegistros*>& abiertas, RespuestaRegistros* propia,
                         const uint8_t* v, int lv, bool acd);

// The emptying of a link after a failed exchange: polls of one try, each
// message to its question's kept answer, until the device has nothing more.
// Whether it polls again after each poll.
struct Vaciado {
  int sin_acd = 0;       // data without ACD in a row
  int sin_uso = 0;       // answers that went to no kept answer
  int repeticiones = 0;  // polls again after one that heard no answer
  // A poll ended: it heard an answer (`respuesta`, a fixed frame when
  // `fija`), whose message went to a kept answer (`anadido`), the device
  // saying it has more class 1 data (`acd`); `esperando`: an answer is still
  // awaited (an open kept answer, or the address's missing one). An answer
  // still on its way is polled for again, with the same FCB, and the device
  // says its last answer again; no more class 1 data ends it (a fixed frame
  // says so; data without ACD was the last, or, behind an answer that came
  // late, an earlier poll's answer: one more poll tells which). A device
  // that says the same again for ever, or what no question asked, is not
  // polled for ever.
  bool TrasSondeo(bool respuesta, bool fija, bool anadido, bool acd, bool esperando);
};

// What the device's drop (ABANDONO_*) did to an open kept answer.
enum class Abandono { Nada, CerradaPorReinicio, MensajePerdido };
// The device dropped a missing answer, or everything it held: a records
// answer being filled has a gap from there, one with nothing yet may have
// lost its first message; a reset of the device's link leaves none open
// (one closed by the device's restart or reset, not by a give-up the read
// under which it came said, marked so).
Abandono AplicaAbandonoA(RespuestaRegistros* g, uint8_t abandono);

// Whether the kept answer of the address was handed out by another device
// than the one that identifies there now as `identidad`: it is not this
// one's.
bool DeOtroEquipo(const RespuestaRegistros& g, uint8_t dir, const std::string& identidad);

// While the address's device is unknown since the line opened again (the
// link's `Retenido`), the answer is held: no read takes it.
void RetieneSiDesconocido(RespuestaRegistros* g, const EnlaceDebido& debido);
// What a device's identification at an address does to a kept answer: one
// of another device there is given up (Dejada), one held since the line
// opened again goes to the device that handed it out (Suelta).
enum class Identificacion { Nada, Suelta, Dejada };
Identificacion AplicaIdentidadA(RespuestaRegistros* g, uint8_t dir, const std::string& identidad);
