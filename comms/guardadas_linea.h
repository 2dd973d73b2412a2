#pragma once
// The answers of failed records reads kept for the devices as a line
// reaches them (its end point, then the address), for the program's run:
// what a read took and the device still owes, placed message by message,
// whose device it is (by its identification), what the device owes across
// lines, and what it dropped. The link's services hand it every message
// that is no answer of theirs and ask it for what is kept; it does no I/O
// but the trace.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/respuestas_guardadas.h"

namespace guardadas {

// Records a device hands out once (events, faults, historicals and
// tabulated data): the answer of a failed read of these is kept for the same
// question asked again.
bool RespuestaDeRegistros(uint8_t type_id);

// The place of a new question among those asked: answers come in that
// order.
uint64_t NuevoOrden();

// The identification the device of the address gave last on the line's
// end point ("" none).
std::string IdentidadAnotada(const DatosCom* datos, uint8_t dir);

// The device identified at the address stays `identidad`: another that
// answered there is not the one the line should lead to.
void MantieneIdentidad(const DatosCom* datos, uint8_t dir, const std::string& identidad);

// The kept answers of the line's end point.
std::vector<RespuestaRegistros>& ListaGuardadas(const DatosCom* datos);

// While no device identified at the address since the line opened again,
// its kept answers, and what its polls add to them, are held for the one
// that identifies there.
void RetieneGuardadasSiDesconocido(DatosCom* datos, uint8_t dir);

// Keeps the answer of a failed records read for the same question, in the
// order its question went. An answer with nothing in it and nothing more to
// come is not kept.
void GuardaRespuesta(DatosCom* datos, RespuestaRegistros respuesta);

// The answer kept for the records this question asks for (its address,
// TypeID, INF and time tags, whichever selection of pending records asked
// for them: MismosRegistros), the oldest when there are several; null when
// none.
RespuestaRegistros* BuscaRespuestaGuardada(DatosCom* datos, uint8_t dir, const std::vector<uint8_t>& pregunta);

// Takes the kept answer `g` out of the store.
RespuestaRegistros SacaRespuestaGuardada(DatosCom* datos, RespuestaRegistros* g);

// Takes out the kept answers of this question's records that were closed
// with nothing of them though the device may have handed records out for
// them (PerdidaSinNada): true when there was one, and the read says so.
bool SacaPerdidasSinNada(DatosCom* datos, uint8_t dir, const std::vector<uint8_t>& pregunta);

// The FCB moved on while an answer of the address was missing, or the link
// was reset: the device dropped that answer, or everything it held. The
// open answers learn it: one that was being filled has a gap from there,
// one with nothing yet may have lost its first message; a reset leaves
// none open.
void AplicaAbandono(DatosCom* datos, uint8_t dir, RespuestaRegistros* propia);

// The open kept answers of the address and `propia`, the read's own, the
// oldest question's first.
std::vector<RespuestaRegistros*> Abiertas(DatosCom* datos, uint8_t dir, RespuestaRegistros* propia);

// Whether an answer is kept open for the address, held for whichever
// device handed it out or not.
bool HayAbiertas(DatosCom* datos, uint8_t dir);

// Notes on the open kept answers of the address's device whether it still
// owes an answer, with the FCB its polls keep (those held for another
// device keep what that one owed): a new line to the device takes them up
// (TomaRespuestaDebida).
void NotaRespuestaDebida(const DatosCom* datos, uint8_t dir);

// A new line to a device that still owes the rest of an answer kept for
// one of its questions (the line that asked it was closed) polls for it as
// that line did: with the same FCB, so that the device says it again rather
// than dropping it at a new question or a reset of its link, and counting
// toward the same bound. A line with an exchange of its own left there
// keeps its own.
// Another device may stand behind the new line (a terminal server's line
// led elsewhere since): what the polls get is held until a device
// identifies there, and what was owed stays noted on the kept answers of
// the device that owed it, should another identify. The device identified
// last at the end point is polled for first; one another displaced, as on
// a line that opened again.
void TomaRespuestaDebida(DatosCom* datos, uint8_t dir);

// On a line that opened again, with no device identified at the address
// since: the answer its device owed is noted on its kept answers before
// anything is polled there (another device may answer those polls); one
// noted so on an earlier opening, whose line led to another device, is
// polled for again, with the FCB and the count it had, before the reset,
// which would make the device drop it. What the polls get is held until
// the device identifies.
void DebidaAlReabrir(DatosCom* datos, uint8_t dir);

// The device of the address identified itself (ASDU 5): the kept answers
// another device handed out there (the one replaced at the same end point
// and address) are not this one's records; they are given up, and the next
// records read of the address says records may have been lost.
void NotaIdentidad(const DatosCom* datos, uint8_t dir, const std::string& identidad);

// Whether kept answers of the address were given up to another device's
// identification since the last records read of it, which then says so.
bool TomaDejadas(const DatosCom* datos, uint8_t dir);

// The open questions of the address asked before `orden` will get nothing
// more (CierraAnteriores), traced.
void CierraAnteriores(DatosCom* datos, uint8_t dir, RespuestaRegistros* propia, uint64_t orden);

// A message the device gave goes to the open question of the address it
// answers, or `propia`'s, the read's own (ColocaEnAbiertas), after what the
// device dropped; what happened is traced.
Anadido AnadeAAbiertas(DatosCom* datos, uint8_t dir, RespuestaRegistros* propia, const uint8_t* v, int lv);

void GuardaAjena(DatosCom* datos, uint8_t dir);

// An exchange, or an emptying, of the address ended. Only records are owed
// (the device hands them out once): an answer still missing that no open
// kept answer (nor `propia`, a read's own) waits for is one the device can
// give again, and is asked again rather than polled for. The next question
// goes, and moves the FCB on.
void DejaLoQueSePidaDeNuevo(DatosCom* datos, uint8_t dir, RespuestaRegistros* propia = nullptr);

}  // namespace guardadas

// How many answers with records the program keeps for the devices the
// line reaches (its end point, ExtremoLinea): they outlive the session, for
// the program's run, and any line to that end point takes them.
int RespuestasGuardadas(const DatosCom* datos);
// Forgets every kept answer (tests).
void OlvidaRespuestasGuardadas();
