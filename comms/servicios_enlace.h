#pragma once
// The PROCOME link services: each turns one application request into the
// FT1.2 exchanges that carry it. Send an ASDU with confirmation or without
// reply, send it and poll class 1 for the answer, receive single-message and
// multi-message answers (by class 1 polls or by urgent requests), send a
// multi-message sequence, identify a device with its password login, give
// orders and signal writes, and read the list of disturbance records.
//
// The transmit and receive ASDU areas, like the link's buffers, are
// process-wide: one service runs at a time, on the user-interface thread.
// Every destination comes with its room, and nothing is written past it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/guardadas_linea.h"
#include "comms/respuestas_guardadas.h"
#include "comms/sesiones.h"

constexpr int MAX_OCTETOS_INFORMACION = 253 - TAM_CABECERA_ASDU;  // 247
// A multi-message transfer carries a numbering octet and at most 246
// information octets a message.
constexpr int MAX_SEGMENTO_MULTIMENSAJE = MAX_OCTETOS_INFORMACION - 1;

// Results of an order or a signal write (CIN).
constexpr int CIN_HECHO = 0;
constexpr int CIN_NO_SE_INTERPRETA = 10;
constexpr int CIN_NO_SE_DISPONE = 20;
constexpr int CIN_EN_SITUACION_PEDIDA = 30;
constexpr int CIN_LOGICA_NO_PERMITE = 40;
constexpr int CIN_ERROR_SIN_DETERMINAR = 100;

// Results of the identification and of the password exchange: identified,
// no answer, and a password the user cancelled or the device kept refusing;
// not asked: the device still owes an earlier answer, polled for at each
// question until it comes or the polls' bound is reached.
constexpr int IDENTIFICA_HECHO = 0;
constexpr int IDENTIFICA_FALLO = 1;
constexpr int IDENTIFICA_CANCELADO = 2;
constexpr int IDENTIFICA_DEBIDA = 3;
constexpr int CLAVE_SIN_PETICION = 0;
constexpr int CLAVE_CONFIRMADA = 1;
constexpr int CLAVE_CANCELADA = 2;
constexpr int CLAVE_NO_ENTREGADA = 3;  // the device confirmed none of the payloads

// How many times one identification answers the device's password request
// before it gives up: a refused password (typed, or given on the command
// line in batch mode) is not offered for ever.
constexpr int MAX_PETICIONES_CLAVE = 6;
// Rounds of the zero-padded and the blank-padded payload of one password
// before the exchange gives up.
constexpr int MAX_RONDAS_ENVIO_CLAVE = 2;

// A confirmed question is never sent again. A device that has nothing yet for
// it (NACK 9) is polled again, after a pause, up to this many polls in all
// unless the service gives its own count (after PAUSA_SIN_DATOS_MS); then
// the link error is ERRNACK.
constexpr int SONDEOS_SIN_DATOS = 3;

// A question the device can answer again (the reads: single and
// multi-message, by polls or urgent requests) that met the device's
// restart, or a line that opened again under it before it went, is asked
// again once the device's link is reset and it identified: every question,
// whoever asks it. Only after MAX_REINICIOS_PREGUNTA restarts of one
// question is the restart its reason (ERRREINICIO). Before any question a
// device that restarted, or one on a line that opened again, is reset and
// identified; on a line opened again, a device that identifies as another
// than the one identified there before is asked nothing more
// (ERROTROEQUIPO, OtroEquipoEnLinea) until the line opens again.
//
// Every service that sends a question first empties what the device still
// holds from an earlier exchange of that address that failed (class 1 polls
// of one try until neither data nor ACD remain, dropping what comes), so
// that no answer is taken for a question it does not answer. While an
// answer of a records read of the address is missing (the device hands
// records out once) those polls keep the FCB (the device says it again),
// and no new question goes until it came or the bound of those polls is
// reached: the service then fails, the device counted as not answering,
// with nothing sent. Any other answer missing is not owed: the exchange
// that asked it gives it up, and the next frame moves the FCB on. The messages of the answers of
// pending-records reads of the address that failed are kept, each with the
// open question it answers (its TypeID and INF, a first message the
// question's selection admits; a read's own question first, else the
// oldest), placed by their numbers, for the same question asked again (its
// TypeID, INF, selection and time tags): records the device handed out and
// will not give again. Past a message the device dropped (the FCB moved
// on), the first one too, the next ones are placed behind the gap. An answer that ends while
// the device says it has nothing more closes the questions asked before it.
// Copies and answers of no question count toward the emptying's bound. True
// when such messages were kept.
bool VaciaEnlace(DatosCom* datos, uint8_t dir);

// The last answer of the exchange under way that was not the one its
// question asked (an answer to another question), by TypeID and INF, beside
// the TypeID and INF of the answer asked (the INF the table of expected
// ASDUs fixes, else the question's); `hay` false when none came. Each
// exchange starts with none.
struct RESPUESTA_NO_PEDIDA {
  bool hay = false;
  int tipo = 0;
  int inf = 0;
  int tipo_pedido = 0;
  int inf_pedido = 0;
};
const RESPUESTA_NO_PEDIDA& RespuestaNoPedida();

// The device a line opened again led to last, when it was another than
// the one identified at the address before (ERROTROEQUIPO): both as their
// identifications give them (model, then the rest of the text); `hay`
// false when none did since OlvidaOtroEquipoEnLinea.
struct OTRO_EQUIPO_EN_LINEA {
  bool hay = false;
  int dir = 0;
  std::string identificado;
  std::string encontrado;
};
const OTRO_EQUIPO_EN_LINEA& OtroEquipoEnLinea();
void OlvidaOtroEquipoEnLinea();

// An order (in the transmit area) whose answer was lost as the far end
// closed the line (ERRTOUT), and the line did not open again within its
// tries, with `resultado` its failed result: the line is opened once more,
// what the device says first is held, and the device behind it is reset
// and identified, nothing asked. The order's answer that came whole is the
// order's when the device is the one identified: its result, as the
// order's service gives it. One that identifies as another device is the
// order's failure (ERROTROEQUIPO); else the failure stays what it was.
// Nothing when the line did not close.
int MiraEquipoTrasLineaCaida(DatosCom* datos, uint8_t dir, int resultado);

// One record of the list of disturbance records: 10 octets (FAN, SOF, time
// tag) at the start of each 23-octet entry of the caller's list.
constexpr int TAM_ENTRADA_OSCILO = 23;
constexpr int TAM_REGISTRO_OSCILO = 10;

// The transmit area: the ASDU the last service built (`longitud`: its size).
const uint8_t* AsduTransmision(int* longitud);
// The receive area: the L octets of the last answer copied by a service
// (the ASDU, its checksum and end byte); `longitud` is L.
const uint8_t* AsduRecepcion(int* longitud);
// The information octets of the answer in the receive area: L-8 from octet 6.
const uint8_t* InformacionRecibida(int* longitud);
// Clears both areas (tests).
void ReiniciaAreasAsdu();

// A gatherer of a multi-message answer: stores a message's payload (after its
// numbering octet) where it wants in `destino`, advances `*almacenados` by
// what it stored and returns the running total of the answer. It never stores
// more than the `n` octets it is given. Each asking of a read starts its
// answer afresh (the link may ask a read again within one call: after a
// restart, or on a line that opened again): the gatherer is first called
// with no message (`carga` null, `n` 0, `num_mensaje` 0), forgets what an
// earlier asking gave it, stores nothing and returns 0.
using SegmentoRecibido = uint32_t (*)(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino,
                                      uint32_t* almacenados);
// The gatherer that drops the first octet of every message.
uint32_t RecogeSinPrimerOcteto(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino,
                               uint32_t* almacenados);

// A producer of a multi-message send: the next segment (at most 246 octets)
// with its length. When the request's VSQ is 0 the low byte of `banderas` is
// the message's VSQ and bit 15 means that more segments follow; otherwise
// `banderas` 0 means that more follow and nonzero that this is the last.
using SegmentoAEnviar = const uint8_t* (*)(void* contexto, int* longitud, uint16_t* banderas);

// Send with confirmation (the address's FCB toggled); true when confirmed.
bool procome_30s_envio_con_acuse(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot, uint8_t dir,
                                 uint8_t fun, uint8_t inf, const uint8_t* info, int n_info);
// Send with no reply (function 4); nothing is received. Always true, unless
// the ASDU cannot be built.
bool procome_30s_envio_sin_respuesta(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot, uint8_t dir,
                                     uint8_t fun, uint8_t inf, const uint8_t* info, int n_info);
// Send with confirmation, then class 1 polls for the answer of the request's
// TypeID and INF (answers to other questions dropped), which must pass the
// expected-ASDU check; its information octets go to `destino` (room
// `tam_destino`; none: not copied), their count to `n_destino`.
bool procome_30s_envio_urgente_mono_con_confirmacion(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot,
                                                     uint8_t dir, uint8_t fun, uint8_t inf, const uint8_t* info,
                                                     int n_info, uint8_t* destino, int tam_destino,
                                                     int* n_destino = nullptr);
// The same, giving a CIN: with a destination 0 (the caller reads the CIN
// itself), without one the CIN of the answer, with the answer's cause of
// transmission in the high byte when that alone is not the expected one (a
// refusal); 1 on any link failure or another answer that fails the check.
int procome_30s_envio_urgente_mono_con_confirmacion_ycin(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot,
                                                         uint8_t dir, uint8_t fun, uint8_t inf, const uint8_t* info,
                                                         int n_info, uint8_t* destino, int tam_destino);
// Send with confirmation, then class 1 polls while the device has class 1
// data; the first answer of the request's TypeID ends them and its
// information octets go to the destination. 0 success, 1 failure (ERREXCESO
// after MAX_RESPUESTAS_SIN_USO answers of another type).
int procome_30s_envio_urgente_mono_con_confirm_datos(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot,
                                                     uint8_t dir, uint8_t fun, uint8_t inf, const uint8_t* info,
                                                     int n_info, uint8_t* destino, int tam_destino,
                                                     int* n_destino = nullptr);
// Send with confirmation and class 1 polls for the answer of the request's
// TypeID and INF; the checked answer's information octets go to the
// destination.
bool procome_30s_peticion_datos_mono_mensaje(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot, uint8_t dir,
                                             uint8_t fun, uint8_t inf, const uint8_t* info, int n_info,
                                             uint8_t* destino, int tam_destino, int* n_destino = nullptr);
// A multi-message answer by class 1 polls into `destino` (room
// `lng_reservada`), through the gatherer when one is given. True on success,
// and on a user cancel (only when `cancelable`), which leaves
// `lng_recibida` at 1. The progress goes to the status line. A message that
// announces more but adds nothing, or an answer past the reserved length
// (kept or not), fails with ERREXCESO. Only an answer of the expected TypeID,
// of the request's INF (where the expected-ASDU table leaves it free) and, for
// its first message, one `pedida` takes, is gathered: any other is dropped
// and the polls go on, as is a copy of a message already taken. A device
// without data yet gets SONDEOS_SIN_DATOS polls; a service that gives
// `intentos` asks it again instead: a poll, a pause and one more poll, then
// the same request, `intentos` requests at most (each message after the
// first gets `intentos` polls); a request that went more than once leaves the
// link to be emptied before the next question. A settings set's read
// (TypeID 67) polls for its answer after a lost confirmation too. Its
// answer, like any the device can give again (values, an identification),
// is never owed nor kept: a read that gave up leaves the next question free
// to go, and every read asks the device.
// A read of pending records (TypeID 72, 75, 226 or 78, selection 130, 131 or
// 132) is never asked again and recovers its own answer: after a lost
// confirmation it polls for it, a poll that got no answer it could read is
// tried again (the poll keeps its FCB, so the device says its last answer
// again), and before it gives up the link is emptied into it. A message that
// is not its answer (another question's, one without the expected header
// that is no refusal, a first one its selection does not admit) goes to
// the question it answers and the read listens on. What a failed one took
// is kept for the same question (see VaciaEnlace), which then takes it
// without asking and polls for its rest: while the device still owes that
// rest the kept answer stays, however many reads fail; past the bound the
// device drops the message it owed (the first one too: the head every
// message repeats stands in for it) and the read goes on behind the gap. An
// answer with a gap, or whose rest the device no longer has, fails, giving
// the part that came (RespuestaGuardadaCortada, HuecosRespuestaCortada);
// the kept answer is then given up and RegistrosEntregadosPerdidos says so.
bool procome_30s_peticion_datos_mono_multi_mensaje(DatosCom* datos, uint8_t type_id, uint8_t vsq, uint8_t cot,
                                                   uint8_t dir, uint8_t fun, uint8_t inf, const uint8_t* info,
                                                   int n_info, uint8_t* destino, uint32_t lng_reservada,
                                                   uint32_t* lng_recibida, SegmentoRecibido segmento,
                                                   uint8_t type_id_esperado, bool cancelable, int factor_tam,
                                                   int intentos = 0, RespuestaPedida pedida = nullptr);
// Whether the last multi-message read of records failed on an answer with a
// gap (a message the device handed out never came): what it gave in
// `destino` is the part that came, its last record maybe cut, and the rest
// may have been handed out.
bool RespuestaGuardadaCortada();
// The octets of the destination of the last multi-message read of records
// that stand for messages the device dropped: [from, to) ranges of zeros
// where a record that touches one is not whole.
const std::vector<std::pair<uint32_t, uint32_t>>& HuecosRespuestaCortada();
// Whether the last multi-message read of pending records failed while the
// device may have handed records out that the program does not keep whole,
// or (whatever its result) found that what was kept for its address was
// given up: kept records go only to a device that identifies (ASDU 5) as
// the one that handed them out.
bool RegistrosEntregadosPerdidos();
// Whether the user cancelled the last multi-message read of records, which
// then failed.
bool LecturaRegistrosCancelada();
// What the last multi-message read of pending records showed beyond its own
// selection: the records the device handed out to an earlier read that
// failed under another selection of the same records (`seleccion` its code:
// 130 the first, 131 the last, 132 all pending; 0 none), which the read took
// first, their answer the first `octetos` of its destination (its head
// included). Unless that answer answers its selection too, the read asked
// its own after it.
struct RegistrosDeOtraLectura {
  uint8_t seleccion = 0;
  uint32_t octetos = 0;
};
const RegistrosDeOtraLectura& RegistrosDeLecturaAnterior();

// A multi-message answer by urgent requests (function 6): the first carries
// the ASDU, the next ones none. The payloads are appended to the destination
// (room `tam_destino`, which bounds the answer even without a destination)
// when one is given; an empty message that announces more fails with
// ERREXCESO.
bool procome_30s_peticion_urgente_datos_mono_multi_mensaje(DatosCom* datos, uint8_t type_id, uint8_t vsq,
                                                           uint8_t cot, uint8_t dir, uint8_t fun, uint8_t inf,
                                                           const uint8_t* info, int n_info, uint8_t* destino,
                                                           uint32_t tam_destino, uint32_t* lng_recibida,
                                                           uint8_t type_id_esperado);
// A multi-message send of the producer's segments, then the device's final
// answer by class 1 polls: only an answer of `type_id_respuesta` (0: the
// request's own TypeID) is taken; its information octets go to `destino`
// and L to `lng_respuesta`. True on success, and on a user cancel (answer
// length 1).
bool procome_30s_envio_no_urgente_mono_multi_con_confirmacion(DatosCom* datos, uint8_t type_id, uint8_t vsq,
                                                              uint8_t cot, uint8_t dir, uint8_t fun, uint8_t inf,
                                                              void* contexto, SegmentoAEnviar productor,
                                                              uint8_t* destino, int tam_destino, int* lng_respuesta,
                                                              bool cancelable, uint8_t type_id_respuesta = 0);

// Resets the link of the device entry's address (after polling for an
// answer the device still owes: one kept for a question of a line to the
// same end point that was closed is polled for with that line's FCB), reads
// its identification (ASDU 5; the text after the compatibility level, cut
// to the room of `identificacion` and ended by a zero) and answers its
// password requests. Another identification after the one taken is the
// device's restart: it is reset and identified again, as a question is
// asked again after a restart.
// A device still saying it has data after MAX_RESPUESTAS_SIN_USO rounds fails
// with ERREXCESO.
int procome_30s_identifica(DatosCom* datos, PAR_EQ* equipo, char* identificacion, int tam_identificacion);
// Answers the password request in `asdu` (TypeID 116 or 216 that passes the
// check) from the entry's password cache, the command line or a prompt.
int TestPeticionClave(const uint8_t* asdu, int longitud, DatosCom* datos, PAR_EQ* equipo, bool primera);

// The list of disturbance records: up to `maximo` records into `lista`
// (entries 23 octets apart), their count in `cuenta`. True when the polls
// worked; false with ERREXCESO when the device offers records past a full
// list, or sends MAX_RESPUESTAS_SIN_USO answers in a row that list none.
bool procome_30s_estado_oscilos(SESION_INT* sesion, uint8_t dir, uint8_t* lista, int* cuenta, int maximo);
// Order ASDU 120 (DCO, RII); the CIN.
int procome_30s_orden_A120(SESION_INT* sesion, uint8_t dir, uint8_t dco, uint8_t rii, uint8_t num_orden);
// Order ASDU 121 with three octets; 0 with the answer's information octets in
// the destination, 1 on a link failure.
int procome_30s_orden_A121(SESION_INT* sesion, uint8_t dir, const uint8_t octetos[3], uint8_t fun, uint8_t* destino,
                           int tam_destino);
// Signal writes (ASDU 231, 232): 0 done, 1 refused (the reason shown) or a
// link failure.
int procome_30_escritura_analogica(SESION_INT* sesion, uint8_t dir, uint16_t num_senial, uint16_t valor);
int procome_30_escritura_digital(SESION_INT* sesion, uint8_t dir, uint16_t num_senial, bool activa);

// The text of a CIN ("No se interpreta la accion", ...).
const char* TextoCIN(int cin);
