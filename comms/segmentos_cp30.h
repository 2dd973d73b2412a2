#pragma once
// What the PROCOME application services hand to the multi-message link
// services: the producers that cut a send into messages, the gatherers that
// put a multi-message answer back together, the transfer counters they keep,
// and the check-summed block of logic programs. Everything here works on
// bytes; nothing touches the link.
//
// The counters and the flags are process-wide: one transfer at a time, on
// the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RESPUESTA_NO_PEDIDA;

// The most information octets a message of a multi-message transfer carries
// after its numbering octet.
constexpr int SIZE_MAXMSJ = 246;

// The device's private answer code for an accepted send.
constexpr int TOO_ACEPTADO = 208;

// Counters of the transfer under way: for a send the total and what is still
// to go; for a receive the total gathered so far. The gatherers also note
// whether the next message is the first of the transfer and whether an
// answer could not be placed.
struct TRANSFERENCIA_CP30 {
  uint32_t lngtot = 0;
  uint32_t lng_pendiente = 0;
  bool primer_mensaje = true;
  bool respuesta_mala = false;
};
TRANSFERENCIA_CP30& TransferenciaCP30();
// Starts a receive: counters at 0, the next message is the first, no fault.
void IniciaRecepcionCP30();
// Starts a send of `total` octets.
void IniciaEnvioCP30(uint32_t total);

// The refusal bits of the last settings sends, read by the settings send.
uint32_t& Mask_TOO_asdu66();
// The bit of `Mask_TOO_asdu66` of a refusal: 203 0x0080, 204 0x0001,
// 205 0x0002, 206 0x0004, 207 0x0008, 209 0x0020, 210 0x0040, any other
// 0x8000; 208 (accepted) has none.
uint32_t BitTOOAsdu66(int too);
// The last CIN other than 0 that answered a settings-change order (ASDU 120,
// INF 165): the device refused to take the settings just sent (1: no
// answer). The batch settings send clears it before it sends and reads it
// after.
uint16_t& CIN_cambio_ajustes();

// How the last settings send left each table it was to change, and why it
// stopped: the send goes table by table and stops at its first failure, so
// the tables after it keep their values.
enum EstadoTablaEnvio : uint8_t {
  TABLA_SIN_CAMBIO = 0,   // the device keeps its values: not sent, or refused
  TABLA_NUEVA = 1,        // the device took the values sent
  TABLA_DESCONOCIDA = 2,  // the link was lost between the values and the change order's answer
  TABLA_PARCIAL = 3,      // some of its sets took the values, a later one did not
};
enum FalloEnvioTablas : uint8_t {
  FALLO_ENVIO_NINGUNO = 0,
  FALLO_ENVIO_TOO = 1,     // the device refused a settings set: codigo is its TOO
  FALLO_ENVIO_CIN = 2,     // the device refused the change order: codigo is its CIN
  FALLO_ENVIO_ENLACE = 3,  // the link failed: codigo is ErrorEnlace
  FALLO_ENVIO_OTRO = 4,    // anything else: codigo is the protocol error's code
  FALLO_ENVIO_OCUPADO = 5,  // the device answered a set or the change order busy: it did not take it
};
struct ENVIO_TABLAS_AJUSTES {
  struct Tabla {
    uint8_t tabla = 0;  // 0: the settings without tables; k + 1: table k
    uint8_t estado = TABLA_SIN_CAMBIO;
  };
  std::vector<Tabla> tablas;  // in sending order
  uint8_t fallo = FALLO_ENVIO_NINGUNO;
  int32_t codigo = 0;
  int32_t tabla_fallo = -1;
};
ENVIO_TABLAS_AJUSTES& EnvioTablasAjustes();

// The link's failure (ErrorEnlace) that first left part of a read unread,
// ERR_ENLACE_OK while none did: the reader clears it before the read, so the
// window can say why the read was not completed after later parts went well.
uint16_t& FalloEnlaceLectura();
// Notes the link's present failure, unless an earlier one was noted.
void AnotaFalloEnlaceLectura();
// What came instead of the answer asked in the exchange whose failure
// FalloEnlaceLectura noted (RespuestaNoPedida then), for a reader that
// names it.
const RESPUESTA_NO_PEDIDA& NoPedidaLectura();
// What a settings read leaves beside the values, for a reader that must
// say what it could not keep: the reader clears it before the read.
struct LECTURA_AJUSTES {
  // The link's failure (ErrorEnlace) that left a table unread (0: the
  // settings without tables; k + 1: table k); ERR_ENLACE_OK for a table the
  // link read, or the device refused to give, so a value missing can be
  // told the link's or the device's.
  uint16_t fallo_enlace[256] = {};
  // The device answered a set of the table without the groups asked: it
  // refused to give those values (same index as `fallo_enlace`).
  uint8_t rechazada[256] = {};
  // Set by the reader before the read: a table lost to the line ends it,
  // the tables after it unread (nothing is done with values the read
  // could not keep whole).
  bool hasta_tabla_perdida = false;
  // The device's octets of each value whose local form does not hold them
  // as they are (a BOL octet other than 0 or 1 reads as 1), by the name the
  // read asked for it ("SG<k>\<acronym>", or the acronym without tables).
  std::map<std::string, std::vector<uint8_t>> no_conservados;
};
LECTURA_AJUSTES& LecturaAjustes();
// Whether the link's failure `fallo` that left a table unread means the
// line lost it (silence, spoiled or foreign answers, the device's restart,
// no answer yet, a device busy through every try, a line that opened again
// to another device), not that the device refused it.
bool TablaPerdidaEnLinea(uint16_t fallo);

// Set when the user cancels a file send; the record views clear and read it.
uint8_t& envio_cancelado();

// One group/unit entry of a settings set: what is asked, and the image the
// device returned for it (its length, -1 while none came).
struct GRUPO_UNIDAD_CNJ {
  uint8_t grupo = 0;
  uint8_t unidad = 0;
  int32_t long_g_u = -1;
  std::vector<uint8_t> imagen;
  uint8_t recibido = 0;
};

// A settings set as the settings transfer builds it for one request or send:
// the first `ngruposUnidad` entries of `grupoUnidad` are in use.
struct CNJAJS {
  uint32_t log_todos_g_u_s = 11;  // estimate of the answer's length
  uint32_t max_log_todos_g_u_s = 65536;
  uint8_t conjunto = 0;
  uint8_t tabla = 0;
  uint8_t ngruposUnidad = 0;
  std::vector<GRUPO_UNIDAD_CNJ> grupoUnidad;
};

// The longest group image a settings-set send can carry: the count of its
// octets already sent is a signed 16-bit number.
constexpr uint32_t MAX_IMAGEN_GRUPO = 0x7FFF;

// The working record of one settings-set send, built from the caller's set.
struct CNJAJS_AMPLIADO {
  struct Entrada {
    uint8_t grupo = 0;
    uint8_t unidad = 0;
    uint32_t long_g_u = 0;
    const uint8_t* imagen = nullptr;
  };
  uint8_t conjunto = 0;
  uint8_t tabla = 0;
  uint8_t ngruposUnidad = 0;  // entries still to send
  std::vector<Entrada> grupoUnidad;
  uint8_t ngrpact = 0;      // the entry being sent
  int16_t lng_escrita = 0;  // octets of that entry's image already sent
  uint8_t BufferTX[256] = {};
};
// False (with the reason reported) when an entry in use has no image for its
// length or a length over MAX_IMAGEN_GRUPO.
bool PreparaCnjAmpliado(const CNJAJS& cnj, CNJAJS_AMPLIADO* ampliado);

// Producers: the next message's information octets (after the numbering
// octet) and their count; `banderas` nonzero when it is the last message.
// The context is the CNJAJS_AMPLIADO. The normal form fills every message to
// the brim, splitting groups across messages; the extended form never splits
// a group that fits a message of its own.
const uint8_t* ProduceConjuntoAjustes(void* contexto, int* longitud, uint16_t* banderas);
const uint8_t* ProduceConjuntoAjustesAmpliado(void* contexto, int* longitud, uint16_t* banderas);

// The producer of a file: the next 246 octets, with the progress in the
// status line. The context is a PRODUCTOR_FICHERO.
struct PRODUCTOR_FICHERO {
  const uint8_t* datos = nullptr;
  uint32_t longitud = 0;
  uint8_t mensaje[SIZE_MAXMSJ] = {};  // a message the producer composes
};
const uint8_t* ProduceFichero(void* contexto, int* longitud, uint16_t* banderas);

// The producer of an inputs/outputs configuration: the buffer (its 16-bit
// length and the data) goes 245 octets in the first message, then the length
// again and 243 octets in each of the others. The context is a
// PRODUCTOR_FICHERO over that buffer.
const uint8_t* ProduceConfiguracionESL(void* contexto, int* longitud, uint16_t* banderas);

// Gatherers of multi-message answers (see SegmentoRecibido): each keeps the
// first message of the transfer whole and drops the octets the device repeats
// at the head of every later message. A later message shorter than that head
// is not placed and marks the answer bad.
uint32_t RecogeSucesosCP30(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados);
uint32_t RecogeFaltasA075(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados);
uint32_t RecogeFaltasA226(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados);
uint32_t RecogeValoresAjustes(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados);
uint32_t RecogeConfiguracionESL(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino,
                                uint32_t* almacenados);

// The list of disturbance records (ASDU 23 and 228): the first octet of every
// message after the first is the device's repeat.
uint32_t RecogeListaOscilosCP30(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados);
// A COMTRADE part by descriptor: two octets at the head of every message,
// the first one's included, are not the file's.
uint32_t RecogeParteOsciloCP30(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados);

// The producer of a list order on disturbance records (ASDU 150 and 152):
// 10-octet entries, 24 a message (VSQ 24 and bit 15 of `banderas`) while 247
// octets or more remain, then all the rest in the last message with VSQ the
// entries in it. The context is a PRODUCTOR_FICHERO over the list.
constexpr int TAM_ENTRADA_ORDEN_OSCILO = 10;
constexpr int ENTRADAS_ORDEN_POR_MENSAJE = 24;
const uint8_t* ProduceOrdenOscilos(void* contexto, int* longitud, uint16_t* banderas);

// The gatherer of a settings-set answer. Its destination is a
// RECOGIDA_CONJUNTO (passed as the octet pointer): each group record goes to
// the entry asked for its group and unit, each image in its own buffer. An
// answer of another set or table, a group not asked or out of order, or a
// continuation of another group marks the answer bad; the set and table
// asked are never changed.
struct RECOGIDA_CONJUNTO {
  CNJAJS* cnj = nullptr;
  int entradas = 0;          // entries filled so far
  uint32_t en_grupo = 0;     // octets of the last entry's image received
  bool incompleta = false;   // the last entry still misses octets
};
uint32_t RecogeConjuntoAjustes(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino,
                               uint32_t* almacenados);
// Whether the first message of a settings-set answer (its ASDU) answers the
// request (the ASDU 67 sent): the same set and table, and group records only
// of the pairs asked, in their order.
bool EsRespuestaConjuntoPedido(const uint8_t* respuesta, int n_respuesta, const uint8_t* pregunta, int n_pregunta);
// The reserved length of a request of `pares` groups: what the gatherer can
// count for the largest answer of that many groups, and one message more. An
// answer that goes past it is refused, however little each message adds.
uint32_t LongitudReservadaConjunto(int pares);

// CRC-16/ARC (polynomial 0x8005 reflected, initial value 0, no final
// exclusive-or): "123456789" gives 0xBB3D.
uint16_t CalculaCRC16(const uint8_t* datos, std::size_t n);

// The check-summed block of a logic program: 21 zero octets, "0000", the
// data length and its CRC (16 bits each, least significant first), then the
// data.
constexpr std::size_t TAM_CABECERA_BLOQUE_CRC = 29;
// False when the data does not fit a 16-bit length.
bool ConstruyeBloqueConCrc(const uint8_t* datos, std::size_t n, std::vector<uint8_t>* bloque);
// The data of a received block; false when the block is shorter than its
// header or its length goes past its end. The CRC is not checked.
bool DatosBloqueConCrc(const uint8_t* bloque, std::size_t n, const uint8_t** datos, uint16_t* longitud);
