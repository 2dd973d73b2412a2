#pragma once
// FT1.2 frames as bytes: checksum, where a frame ends in received bytes, the
// 10-byte network prefix, and the check of a received message. Nothing here
// touches a line; every length read from the bytes is checked against them.

#include <cstdint>

constexpr uint8_t INICIO_TRAMA_FIJA = 0x10;
constexpr uint8_t INICIO_TRAMA_VARIABLE = 0x68;
constexpr uint8_t FIN_TRAMA = 0x16;
constexpr uint8_t CARACTER_SIMPLE = 0xE5;

constexpr int TAM_TRAMA_FIJA = 5;
constexpr int TAM_MAX_ASDU = 253;                       // one length octet: L = ASDU + 2
constexpr int TAM_MAX_TRAMA_VARIABLE = TAM_MAX_ASDU + 8;  // 261
constexpr int TAM_MIN_TRAMA_VARIABLE = 14;               // an ASDU header of 6 octets
constexpr int TAM_PREFIJO_RED = 10;
constexpr uint16_t PREFIJO_ENVIADO = 0xFFFF;
constexpr uint16_t PREFIJO_SIN_RESPUESTA = 0xFFFE;  // with 0xFFFF in a received prefix: no answer came

// Control field bits.
constexpr uint8_t BIT_PRM = 0x40;
constexpr uint8_t BIT_FCB = 0x20;
constexpr uint8_t BIT_FCV = 0x10;
constexpr uint8_t BIT_ACD = 0x20;  // in a device's control field: class 1 data waiting
constexpr uint8_t BIT_DFC = 0x10;

// Link error codes (`ErrorEnlace`).
constexpr uint16_t ERR_ENLACE_OK = 0;
constexpr uint16_t ERRBUSY = 4;       // NACK, link busy, to a send/confirm
constexpr uint16_t ERRTOUT = 6;       // nothing complete came back
constexpr uint16_t ERRLRC = 8;        // wrong checksum
constexpr uint16_t ERRFMT = 9;        // bytes that form no frame
constexpr uint16_t ERRSECUENCIA = 10;  // multi-message answer out of sequence
constexpr uint16_t ERREXCESO = 11;     // the device goes on sending past what the service can use
constexpr uint16_t ERRAJENA = 12;      // only answers to another question came
constexpr uint16_t ERRNACK = 13;      // NACK, requested data not available
// The last try heard only an answer that cannot be its frame's: the device
// says its last answer again to a new frame, as one whose link restarted
// does.
constexpr uint16_t ERRREINICIO = 14;
// The line opened again leads to another device than the one identified
// there before: nothing is asked of it.
constexpr uint16_t ERROTROEQUIPO = 15;
// The device stayed busy: a request asked again, after its pauses, until
// its tries for a busy device were spent (ERRBUSY: busy once).
constexpr uint16_t ERROCUPADOSIEMPRE = 16;

// 8-bit arithmetic sum, carry dropped.
uint8_t SumaComprobacion(const uint8_t* bytes, int n);

// The first complete message in received bytes. Bytes before it that start
// no frame are garbage. A variable frame is complete with its L+6 bytes and
// its end byte; a fixed frame with its 5 bytes and end byte; a single 0xE5 is
// a message by itself only as the first byte received (further on it is
// garbage). A 0x68 header with equal lengths whose end byte has
// not come, or is wrong, ends the search: more bytes are needed.
struct PosicionTrama {
  bool completa = false;
  int basura = 0;    // bytes before the message
  int longitud = 0;  // bytes of the message
};
PosicionTrama BuscaTramaFT12(const uint8_t* datos, int n);

// How many more bytes the search above needs at least before it can find a
// message in these: 0 when it finds one now, 1 when nothing tells more.
int BytesQueFaltanFT12(const uint8_t* datos, int n);

// The length of the prefixed message at the start of the bytes: prefix and
// frame, or the prefix alone when it says that no answer came; 0 while more
// bytes are needed. A prefix announcing more than `capacidad` bytes can never
// complete and gives the bytes there are, for the link layer to refuse.
int LongitudMensajePrefijado(const uint8_t* datos, int n, int capacidad);

// The prefix that goes in front of a frame sent on a prefixed line.
void EscribePrefijoRed(const uint8_t* trama, int longitud, uint8_t prefijo[TAM_PREFIJO_RED]);

// Strips the prefix of a received message in place: the frame it announces
// moves to the start and `n` becomes its length.
enum class PrefijoRecibido {
  Mensaje,       // the frame is now at the start
  SinRespuesta,  // the prefix says that no answer came
  Erroneo,       // too short, or the length goes past the bytes received
};
PrefijoRecibido QuitaPrefijoRed(uint8_t* datos, uint32_t* n);

// Whether bytes that came short of a message on a network line read whole in
// the other framing: a bare frame at the start of what a prefixed line got,
// or a whole prefixed message on a bare line. The device then speaks the
// framing the line does not.
bool MensajeEnOtroEntramado(const uint8_t* datos, int n, bool prefijado);

// The check of a received message (the first frame at its start).
enum TipoTramaRecibida : int {
  RX_FALLO = 0,
  RX_VARIABLE = 1,
  RX_FIJA = 2,
  RX_CARACTER_SIMPLE = 3,
};
struct TramaValidada {
  int tipo = RX_FALLO;
  uint16_t error = ERR_ENLACE_OK;  // when tipo is RX_FALLO
  int longitud = 0;                // bytes of the frame
  const char* traza = "";          // failure text for the trace
};
TramaValidada ValidaTramaRecibida(const uint8_t* datos, int n);

// The link addresses whose devices said in `datos` that they restarted:
// each whole variable frame (bare or behind a prefix) that carries an
// identification with a restart's cause (ASDU 5, cause 5). An answer read
// past as late is dropped; a restart said there is still the device's.
// Each address once, in the order found, at most `max`; the number written
// to `dirs`.
int ReiniciosDichosEn(const uint8_t* datos, int n, uint8_t* dirs, int max);

// A frame sent by the program that answers a device's login (ASDU 116 or
// 216), bare or behind the prefix. Such frames are never traced in clear.
bool EsTramaClave(const uint8_t* datos, int n);

// ASDU layout: TypeID, VSQ, COT, common address (the link address), FUN,
// INF, then the information octets.
constexpr int TAM_CABECERA_ASDU = 6;
// Numbering octet: bits 0-6 the message number (1 to 127, then 1 again),
// bit 7 set when more messages follow.
constexpr uint8_t BIT_MAS_MENSAJES = 0x80;

// The check of an ASDU of `longitud` octets against the table of expected
// ASDUs: 0 when it passes, else the first field that fails (1 VSQ, 2 COT,
// 4 FUN, 8 INF), -1 for no ASDU or a TypeID the table does not know.
int FalloEasdu(const uint8_t* asdu, int longitud);
// Whether the table fixes the INF of the ASDUs of `type_id`, and which.
bool EasduFijaInf(uint8_t type_id, uint8_t* inf = nullptr);
