#pragma once
// Texts of protocol errors: the last-error record of the protocol stack turned
// into what the user reads. A main text chosen by the error code, detail lines
// chosen by the error value and the detail numbers, and a line quoting the
// record's own text. Every text is a numbered string of the program, translated
// when loaded; the record's text only ever goes in as a "%s" argument.

#include <cstddef>
#include <cstdint>
#include <string>

#include "comms/ErrorP30.h"

struct LOGICAL_DEVICE;
struct RESPUESTA_NO_PEDIDA;

// Main text of the device answer codes after which the caller shows nothing
// (the device operation has already told the user).
constexpr const char* TEXTO_NO_SACAR = "NOSACAR";
constexpr int COD_RESPUESTA_NO_SACAR_1 = 204;
constexpr int COD_RESPUESTA_NO_SACAR_2 = 207;

// Room of the texts in characters, terminator included: a longer text is cut.
constexpr std::size_t TAM_TEXTO_ERROR_PRINCIPAL = 512;
constexpr std::size_t TAM_TEXTO_ERROR_DETALLE = 104;
constexpr int NUM_DETALLES_ERROR_P30 = 5;

// Detail slots, in the order in which they are shown: the text of the error
// value (or of the detail-table row), one per detail number, and the line
// with the record's text. Empty slots are not shown.
enum : int {
  DET_ERR_VALOR = 0,
  DET_ERR_DETALLE1 = 1,
  DET_ERR_DETALLE2 = 2,
  DET_ERR_DETALLE3 = 3,
  DET_ERR_TEXTO = 4,
};

struct TEXTOS_ERROR_P30 {
  std::string principal;
  std::string detalles[NUM_DETALLES_ERROR_P30];
};

// The texts of an error record. Codes 204 and 207 give only "NOSACAR"; a code
// without a text gives every text empty. Without con_detalles only the main
// text is produced.
TEXTOS_ERROR_P30 FormateaErrorProtocolo(const ERROR_P30& error, bool con_detalles = true);

// Shows the texts of the record in one message box: the main text and each
// non-empty detail on a line of its own. "NOSACAR" shows nothing.
void MuestraErrorProtocolo(const ERROR_P30* p_error);

// Why a connection did not open, in one message box: a file of the program's
// own it could not write meanwhile (PrimerFalloEscrituraFichero, which the
// caller clears before opening: a full or closed work folder) is named with
// the system's reason, for it is no fault of the profile; else the record's
// texts as MuestraErrorProtocolo gives them.
void MuestraErrorAperturaP30(const ERROR_P30* p_error);

// After a failed request of a device: reads the protocol stack's last error,
// tells the device's communication state (code 1, no connection: a failure;
// any other code: the device answered), and gives the main text and the
// non-empty detail texts, each followed by a line feed. A detail value out,
// when given, receives the first detail number when it is not 0.
void TextoErrorProtocolo(LOGICAL_DEVICE* p_LD, std::string& texto, std::string& detalle,
                         int32_t* p_valor_detalle = nullptr);

// Communication events of a device.
constexpr int EVENTO_COMMS_RESPUESTA = 1;  // the device answered
constexpr int EVENTO_COMMS_FALLO = 2;      // no answer, or the link failed

// The session layer, which owns the device's link and its password cache,
// installs at start-up what a communication event does to a device; null puts
// back the plain change of the record's state (a failure makes a communicating
// or suspended device COMMS_MAL, an answer makes a failed or suspended one
// COMMS_BIEN). con_mensaje lets a new failure tell the user.
using ManejadorEventoComms = void (*)(LOGICAL_DEVICE* p_LD, int evento, bool con_mensaje);
void FijaManejadorEventoComms(ManejadorEventoComms manejador);

// The English text of an order refusal code; empty for a code without one.
std::string TextoRechazoOrden(int codigo);

// What a question that did not go says, in the user's language, when the
// device still owes an earlier answer: its link is not lost, and each
// question polls for that answer until it comes or the polls' bound passes;
// the text says that each read asks for it, and what reading again brings:
// the answer, or, once enough reads heard nothing, the warning and a fresh
// start of the device's link. Only reads end it: the polls are counted, not
// timed.
std::string TextoRespuestaDebida();

// The link's failure (ErrorEnlace) in words, translated; empty for a code
// without its own text. An answer to another question names, when given,
// what came and what was asked.
std::string MotivoFalloEnlace(uint16_t codigo, const RESPUESTA_NO_PEDIDA* no_pedida = nullptr);
