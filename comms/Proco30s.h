#pragma once
// The FT1.2 link layer in unbalanced transmission: the program is always the
// primary station, each device (link address 0 to 254) a secondary. It builds
// fixed and variable frames, keeps the frame-count bit of every address in
// the channel block, runs send/confirm and request/respond with the retries of
// each kind of line, checks what comes back and leaves a link error code.
//
// The transmit buffers, the last frames received and the link error are
// process-wide: one frame exchange at a time in the whole program, on the
// user-interface thread.

#include <cstdint>

#include "comms/DatosCom.h"
#include "comms/tramas_ft12.h"

// Link functions of the frames the program sends.
constexpr uint8_t FUNCION_RESET_ENLACE = 0;
constexpr uint8_t FUNCION_ENVIO_CONFIRMADO = 3;
constexpr uint8_t FUNCION_ENVIO_SIN_RESPUESTA = 4;
constexpr uint8_t FUNCION_PETICION_URGENTE = 6;
constexpr uint8_t FUNCION_PETICION_CLASE_1 = 10;
// Link functions of a device's fixed frames.
constexpr uint8_t FUNCION_ACK = 0;
constexpr uint8_t FUNCION_NACK_OCUPADO = 1;
constexpr uint8_t FUNCION_NACK_SIN_DATOS = 9;

// The link error of the last exchange.
uint16_t ErrorEnlace();
void PonErrorEnlace(uint16_t codigo);
// The last exchange lost the device to the session: nothing came back in
// time, it restarted and lost the question, or the line opened again leads
// to another device. Either way the session is taken as broken, and opened
// anew before the next question.
bool EquipoPerdido();
// Whether the last receive failed because the device answered in the other
// network framing (bare frames on a prefixed line, or the reverse).
bool RespuestaEnOtroEntramado();
// The last valid variable frame received (up to 261 bytes, its length in
// `longitud`) and the last valid fixed frame (5 bytes).
const uint8_t* UltimaTramaVariable(int* longitud);
const uint8_t* UltimaTramaFija();
// The ACD bit (class 1 data waiting) of the last valid answer; a single
// character carries none.
bool AcdUltimaRespuesta();
// How many answers the link has read past as late ones for an earlier frame.
uint32_t RespuestasTardias();
// Clears the link's process-wide state (tests).
void ReiniciaEstadoEnlace();
// Wipes the transmit buffers, after a frame that carried a password.
void BorraTramasEnviadas();

// Build a frame in a process-wide transmit buffer and return its length; the
// FCV and FCB arguments set their bits when not zero. A variable frame
// refuses an ASDU over 253 bytes (0, no frame).
int ConstruyeTramaFija(uint8_t direccion, uint8_t funcion, uint8_t fcv, uint8_t fcb, const uint8_t** trama);
int ConstruyeTramaVariable(uint8_t direccion, uint8_t funcion, uint8_t fcv, uint8_t fcb, const uint8_t* asdu,
                           int longitud_asdu, const uint8_t** trama);

// Sends one frame, behind the 10-byte prefix on a prefixed network line.
// False only when the frame is refused (empty or too long).
bool procome_30s_envia_trama(DatosCom* datos, const uint8_t* trama, int longitud, int intento);
// Receives and checks one answer: 1 variable frame, 2 fixed frame, 3 single
// character, 0 failure with the link error set.
int procome_basico_rx_frame_2(DatosCom* datos, int intento);
// Receives, with no question, the answer behind the last one (an answer
// that came late for an earlier frame pushes the device's own behind it):
// as above.
int procome_30s_escucha(DatosCom* datos);

// The link's one door to its line: opens it when its far end closed it
// (one try), empties its input before a frame (`para_trama`), and notes in
// the table what it showed: a line opened again (every address's device is
// reset and identified before its next question), a device's restart said
// in what was dropped. False when the line cannot be opened.
bool AbreLinea(DatosCom* datos, bool para_trama = false);

// The pacing of every repeat the link makes to an address (a try of a frame
// after a failed one, a poll after the device had nothing yet, a busy device
// asked again, a line tried again as it refuses to open): waits what is left
// of `pausa` since the last frame to the address ended.
void EsperaAntesDeRepetir(DatosCom* datos, uint8_t dir, uint32_t pausa);

// True when the frame was confirmed. `quizas_tomada`, when given, says of a
// frame every try of which failed by the device's restart whether a try
// before went unconfirmed with no sign of it: the device may have taken that
// try before it restarted.
bool procome_30s_send_confirm_reintentos(DatosCom* datos, const uint8_t* trama, int longitud,
                                         bool* quizas_tomada = nullptr);
// True when a valid variable frame came back.
bool procome_30s_request_respond_reintentos(DatosCom* datos, const uint8_t* trama, int longitud);
// The tries the last request/respond exchange (a poll) sent.
int IntentosUltimoSondeo();
// The tries of a question on the line and the pause between them: those of
// a request/respond frame (0 for a kind of line the link does not know).
int IntentosPregunta(const DatosCom* datos, uint32_t* pausa);

// The FCB of a new frame to the address (a question): toggled. Toggled while
// a poll's answer is missing, it tells the device to drop it (noted in
// `respuesta_abandonada`).
uint8_t FcbTramaNueva(DatosCom* datos, uint8_t direccion);
// Whether an answer of the address is missing while its polls still keep
// the FCB: until it comes or the bound is reached no new question goes.
inline bool RespuestaPendiente(const DatosCom* datos, uint8_t direccion) {
  return datos->debido.RespuestaPendiente(direccion);
}

// How many answers the device at the address owed were given up on the
// line past every bound of their polls (its link is reset before the next
// question): records it handed out and did not give whole may be lost. A
// request compares the count before and after it: the one under which it
// grew says so, once.
uint32_t RespuestasRendidas(const DatosCom* datos, uint8_t direccion);

// Clears the address's frame-count bit and resets its link; true when
// confirmed, and then every answer the device held is gone (ABANDONO_TODO).
bool procome_30s_reset_remote_link(DatosCom* datos, uint8_t direccion);
// Polls class 1 data, with the last poll's FCB while its answer never
// arrived whole (the device says it again), up to MAX_SONDEOS_MISMO_FCB polls;
// else the FCB toggled. On success copies the L bytes after the frame header
// (the ASDU, its checksum and end byte) to `destino` when one is given (it
// must hold them: `tam_destino`), writes L to `longitud` and gives true.
bool procome_30s_request_data_class_1(DatosCom* datos, uint8_t direccion, uint8_t* destino, int tam_destino,
                                      int* longitud);

// One class 1 poll of one try, with no retry and no pause: 1 variable frame,
// 2 fixed frame, 3 single character, 0 failure with the link error set.
int procome_30s_sondeo_unico(DatosCom* datos, uint8_t direccion);

// Whether the expected-ASDU table fixes the INF of an answer of this TypeID
// (that INF to `inf` when given); where it does not, a device answers with
// the INF of the request.
bool procome_30s_easdu_fija_inf(uint8_t type_id, uint8_t* inf = nullptr);

// Checks a received ASDU against the table of expected headers: 0 when it
// matches its row; 1, 2, 4 or 8 for the first field that differs (VSQ, COT,
// FUN, INF, in that order; a field past the end of the ASDU differs); -1 when
// its TypeID is not in the table.
int procome_30s_ts_easdu(const uint8_t* asdu, int longitud);
