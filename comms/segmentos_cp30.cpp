/*
 * Cuts outgoing data into messages of at most 246 octets and joins multi-message answers again,
 * around one shared set of transfer counters. A file, list or configuration send begins with
 * IniciaEnvioCP30, whose pending count those producers turn into an offset; a settings set goes
 * through PreparaCnjAmpliado instead, and its own record holds the position. A gatherer is first
 * called with message number 0 to reset the counters, then once per message, and a message it
 * cannot place sets a flag rather than ending the transfer. The rest keeps failure notes and
 * refusal bits, and builds or opens CRC blocks.
 */
#include "comms/segmentos_cp30.h"

#include <algorithm>
#include <cstring>

#include "comms/Proco30s.h"
#include "comms/enlace_estados.h"
#include "comms/servicios_enlace.h"
#include "comms/tramas_ft12.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/orden_bytes.h"

namespace {

struct EstadoSegmentos {
  TRANSFERENCIA_CP30 transferencia;
  uint32_t mask_too_asdu66 = 0;
  uint16_t cin_cambio_ajustes = 0;
  uint8_t envio_cancelado = 0;
};

// Built on the first call, so code running during another unit's static initialisation also finds
// it ready. Producers and gatherers share this one object, so interleaving two transfers would mix
// their counters.
EstadoSegmentos& Estado() {
  static EstadoSegmentos estado;
  return estado;
}

// Room of a group record header: group, unit and a 16-bit length.
constexpr int kCabeceraGrupo = 4;
// Conjunto and tabla open every message of a settings set.
constexpr int kCabeceraConjunto = 2;
// A message that continues a group repeats both.
constexpr int kCabeceraContinuacion = kCabeceraConjunto + kCabeceraGrupo;
// The image octets a message of the extended form carries behind that head.
constexpr int kTrozoAmpliado = SIZE_MAXMSJ - kCabeceraContinuacion;

// The length written is that of the whole image even when only part of it follows; a continuation
// repeats the same total, not what is left. The narrowing to 16 bits loses nothing because
// PreparaCnjAmpliado refuses lengths over 0x7FFF.
void EscribeCabeceraGrupo(uint8_t* p, const CNJAJS_AMPLIADO::Entrada& e) {
  p[0] = e.grupo;
  p[1] = e.unidad;
  Escribe16(p + 2, static_cast<uint16_t>(e.long_g_u));
}

// Clearing lng_escrita is what tells the next producer call that it starts a new group and does
// not continue one. The index stops at 255 so that it cannot wrap to entry 0.
void TerminaGrupo(CNJAJS_AMPLIADO* c) {
  if (c->ngrpact < 255) ++c->ngrpact;
  --c->ngruposUnidad;
  c->lng_escrita = 0;
}

// Packs whole group records while the next one fits; returns the new length.
int EmpaquetaGrupos(CNJAJS_AMPLIADO* c, int n) {
  while (c->ngruposUnidad > 0) {
    const CNJAJS_AMPLIADO::Entrada& e = c->grupoUnidad[c->ngrpact];
    // A record may end exactly at the limit: behind the two opening octets an image of 240 gives 2
    // + 4 + 240 = 246 and still goes whole, while one of 241 is left to the caller.
    if (n + kCabeceraGrupo + static_cast<int>(e.long_g_u) > SIZE_MAXMSJ) break;
    EscribeCabeceraGrupo(c->BufferTX + n, e);
    n += kCabeceraGrupo;
    if (e.long_g_u > 0) std::memcpy(c->BufferTX + n, e.imagen, e.long_g_u);
    n += static_cast<int>(e.long_g_u);
    TerminaGrupo(c);
  }
  return n;
}

// Only notes the fault: the gatherer carries on and the flag stays up until the next asking or a
// new Inicia call. The trace gets this function's own file and line, so the text alone tells the
// cases apart.
void MarcaRespuestaMala(const char* texto) {
  Estado().transferencia.respuesta_mala = true;
  TrazaFallo(texto, __FILE__, __LINE__);
}

// An asking of a read starts its answer afresh (SegmentoRecibido: the call
// with no message, numbered 0): the transfer forgets what an earlier one
// gave, and the next message is the first. True for that call.
bool EmpiezaRespuesta(int num_mensaje) {
  if (num_mensaje != 0) return false;
  TRANSFERENCIA_CP30& t = Estado().transferencia;
  t.primer_mensaje = true;
  t.lngtot = 0;
  t.respuesta_mala = false;
  return true;
}

// The common gatherer: the first message whole, `repetidos` octets dropped
// from each later one.
uint32_t RecogeRepitiendo(int repetidos, const uint8_t* carga, int n, int num_mensaje, uint8_t* destino,
                          uint32_t* almacenados) {
  if (EmpiezaRespuesta(num_mensaje)) return 0;
  TRANSFERENCIA_CP30& t = Estado().transferencia;
  // A negative count is taken as an empty message; without this the subtraction below would turn
  // into a huge unsigned copy length.
  if (n < 0) n = 0;
  int desde = 0;
  // With `repetidos` 2, messages of 246 and 100 octets store 246 + 98 = 344. An empty first
  // message still uses up the first turn, so the one after it loses its head.
  if (t.primer_mensaje) {
    t.primer_mensaje = false;
    t.lngtot = 0;
  } else if (n < repetidos) {
    MarcaRespuestaMala("Mensaje más corto que su cabecera repetida");
    return t.lngtot;
  } else {
    desde = repetidos;
  }
  const uint32_t copia = static_cast<uint32_t>(n - desde);
  if (copia > 0) std::memcpy(destino + *almacenados, carga + desde, copia);
  *almacenados += copia;
  t.lngtot += copia;
  return t.lngtot;
}

// Parses group records from `p` into the next entries of the set.
void LeeRegistrosGrupo(RECOGIDA_CONJUNTO* r, const uint8_t* carga, int n, int p) {
  // Leaves `r` describing the last record placed, so that a message which ends inside an image can
  // be resumed by the next one. Records placed before a fault stay in their entries.
  CNJAJS* cnj = r->cnj;
  while (p < n) {
    if (n - p < kCabeceraGrupo) {
      MarcaRespuestaMala("Cabecera de grupo cortada");
      return;
    }
    const uint8_t grupo = carga[p];
    const uint8_t unidad = carga[p + 1];
    const uint32_t lnggrp = Lee16(carga + p + 2);
    p += kCabeceraGrupo;
    if (lnggrp > 0x7FFF) {
      // A length that reads as negative in 16 signed bits.
      ASERCION_TEXTO(false, "lnggrp >= 0");
      MarcaRespuestaMala("Longitud de grupo negativa");
      return;
    }
    // A record goes to the entry asked for its group and unit; the device
    // leaves out the groups it lacks, never changes their order.
    const int entradas = std::min<int>(cnj->ngruposUnidad, static_cast<int>(cnj->grupoUnidad.size()));
    // The search goes forward from the last match, so `entradas` also counts entries passed over.
    // With A, B and C asked and A and C answered it goes from 1 to 3, and B keeps its length of
    // -1. A pair that comes a second time matches only if it was also asked again further on.
    int i = r->entradas;
    while (i < entradas && (cnj->grupoUnidad[static_cast<std::size_t>(i)].grupo != grupo ||
                            cnj->grupoUnidad[static_cast<std::size_t>(i)].unidad != unidad)) {
      ++i;
    }
    if (i >= entradas) {
      MarcaRespuestaMala("Grupo que no se pidió, o fuera de orden");
      return;
    }
    r->entradas = i + 1;
    GRUPO_UNIDAD_CNJ& e = cnj->grupoUnidad[static_cast<std::size_t>(i)];
    e.long_g_u = static_cast<int32_t>(lnggrp);
    // The image gets its full size at once, zero filled, so a continuation can copy into place at
    // offset `en_grupo`. A zero-length record leaves an empty image but counts as received.
    e.imagen.assign(lnggrp, 0);
    e.recibido = 1;
    // When the image runs past the message, k is what is left of it, p reaches n and the loop ends
    // with `incompleta` set.
    const uint32_t k = std::min<uint32_t>(lnggrp, static_cast<uint32_t>(n - p));
    if (k > 0) std::memcpy(e.imagen.data(), carga + p, k);
    p += static_cast<int>(k);
    r->en_grupo = k;
    r->incompleta = k < lnggrp;
  }
}

// Each entry is the CRC of one octet, worked out bit by bit from the least significant end; 0xA001
// is 0x8005 with its bits reversed. Entry 1 goes through 0xA001, 0xF001, 0xD801 and so on to
// 0xC0C1.
std::array<uint16_t, 256> TablaCRC16() {
  std::array<uint16_t, 256> tabla{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint16_t c = static_cast<uint16_t>(i);
    for (int b = 0; b < 8; ++b) c = (c & 1) != 0 ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
    tabla[i] = c;
  }
  return tabla;
}

}  // namespace

TRANSFERENCIA_CP30& TransferenciaCP30() {
  return Estado().transferencia;
}

void IniciaRecepcionCP30() {
  Estado().transferencia = TRANSFERENCIA_CP30{};
}

// Must run before the first call of a producer that works from the pending count. `lngtot` keeps
// the total while `lng_pendiente` falls, and their difference is the progress shown.
void IniciaEnvioCP30(uint32_t total) {
  TRANSFERENCIA_CP30& t = Estado().transferencia;
  t = TRANSFERENCIA_CP30{};
  t.lngtot = total;
  t.lng_pendiente = total;
}

uint32_t& Mask_TOO_asdu66() {
  return Estado().mask_too_asdu66;
}

uint16_t& CIN_cambio_ajustes() {
  return Estado().cin_cambio_ajustes;
}

ENVIO_TABLAS_AJUSTES& EnvioTablasAjustes() {
  static ENVIO_TABLAS_AJUSTES envio;
  return envio;
}

uint16_t& FalloEnlaceLectura() {
  static uint16_t fallo = ERR_ENLACE_OK;
  return fallo;
}

namespace {

RESPUESTA_NO_PEDIDA& NoPedidaNotada() {
  static RESPUESTA_NO_PEDIDA respuesta;
  return respuesta;
}

}  // namespace

void AnotaFalloEnlaceLectura() {
  // The first failure wins. While ErrorEnlace gives ERR_ENLACE_OK the note stays open, so a later
  // real failure can still take it.
  if (FalloEnlaceLectura() != ERR_ENLACE_OK) return;
  FalloEnlaceLectura() = ErrorEnlace();
  // Taken together with the code above, so that the pair describes the same exchange.
  NoPedidaNotada() = RespuestaNoPedida();
}

// Meaningful only while FalloEnlaceLectura holds a failure: setting that back to ERR_ENLACE_OK
// does not empty this record.
const RESPUESTA_NO_PEDIDA& NoPedidaLectura() {
  return NoPedidaNotada();
}

LECTURA_AJUSTES& LecturaAjustes() {
  static LECTURA_AJUSTES lectura;
  return lectura;
}

bool TablaPerdidaEnLinea(uint16_t fallo) {
  return PerdidaEnLinea(fallo);
}

// The codes listed by number have a bit each, so several refusals can be gathered in one mask with
// OR and still be told apart.
uint32_t BitTOOAsdu66(int too) {
  switch (too) {
    case 203: return 0x0080;
    case 204: return 0x0001;
    case 205: return 0x0002;
    case 206: return 0x0004;
    case 207: return 0x0008;
    case TOO_ACEPTADO: return 0;
    case 209: return 0x0020;
    case 210: return 0x0040;
    default: return 0x8000;
  }
}

uint8_t& envio_cancelado() {
  return Estado().envio_cancelado;
}

// The entries point into the images of `cnj` without copying them, so `cnj` must stay alive and
// unchanged until the send ends. On failure the count of groups to send stays 0, because it is set
// last.
bool PreparaCnjAmpliado(const CNJAJS& cnj, CNJAJS_AMPLIADO* ampliado) {
  *ampliado = CNJAJS_AMPLIADO{};
  ampliado->conjunto = cnj.conjunto;
  ampliado->tabla = cnj.tabla;
  if (cnj.ngruposUnidad > cnj.grupoUnidad.size()) {
    ASERCION_TEXTO(false, "ngruposUnidad <= entradas");
    return false;
  }
  for (int i = 0; i < cnj.ngruposUnidad; ++i) {
    const GRUPO_UNIDAD_CNJ& g = cnj.grupoUnidad[static_cast<std::size_t>(i)];
    // A length of -1, no image received, is sent as a group of zero octets.
    const uint32_t longitud = g.long_g_u < 0 ? 0 : static_cast<uint32_t>(g.long_g_u);
    // An image longer than its stated length is accepted, and only the stated octets go out. The
    // upper limit keeps `lng_escrita` within 16 signed bits.
    if (longitud > MAX_IMAGEN_GRUPO || g.imagen.size() < longitud) {
      ASERCION_TEXTO(false, "long_g_u <= imagen && long_g_u <= 0x7FFF");
      return false;
    }
    ampliado->grupoUnidad.push_back({g.grupo, g.unidad, longitud, g.imagen.data()});
  }
  ampliado->ngruposUnidad = cnj.ngruposUnidad;
  return true;
}

// A group of 500 octets alone goes as 246 octets (6 of heads, 240 of image), 246 again, then 6 +
// 20 = 26 with the last-message mark. The position lives in the context, so calls must follow the
// order of sending, and the returned buffer is overwritten by the next call.
const uint8_t* ProduceConjuntoAjustes(void* contexto, int* longitud, uint16_t* banderas) {
  auto* c = static_cast<CNJAJS_AMPLIADO*>(contexto);
  *longitud = 0;
  *banderas = 1;
  if (c->ngruposUnidad == 0) return c->BufferTX;  // an empty set: one message with nothing
  c->BufferTX[0] = c->conjunto;
  c->BufferTX[1] = c->tabla;
  int n = kCabeceraConjunto;
  if (c->lng_escrita > 0) {
    // The message continues the group the last one cut.
    const CNJAJS_AMPLIADO::Entrada& e = c->grupoUnidad[c->ngrpact];
    EscribeCabeceraGrupo(c->BufferTX + n, e);
    n += kCabeceraGrupo;
    const int resto = static_cast<int>(e.long_g_u) - c->lng_escrita;
    const int cabe = SIZE_MAXMSJ - n;
    // Strictly greater: a rest that fills the message exactly must take the path below, where
    // TerminaGrupo closes the group. Otherwise the next message would carry a head with no octets
    // behind it.
    if (resto > cabe) {
      std::memcpy(c->BufferTX + n, e.imagen + c->lng_escrita, static_cast<std::size_t>(cabe));
      c->lng_escrita = static_cast<int16_t>(c->lng_escrita + cabe);
      *longitud = SIZE_MAXMSJ;
      *banderas = 0;
      return c->BufferTX;
    }
    std::memcpy(c->BufferTX + n, e.imagen + c->lng_escrita, static_cast<std::size_t>(resto));
    n += resto;
    TerminaGrupo(c);
  }
  n = EmpaquetaGrupos(c, n);
  // Needs room for the header and at least one image octet. A header alone would leave
  // `lng_escrita` at 0 and the next message would begin the group again. As the group did not fit
  // whole, the part written here is always shorter than its image.
  if (c->ngruposUnidad > 0 && n < SIZE_MAXMSJ - kCabeceraGrupo) {
    // The next group starts here and fills the message.
    const CNJAJS_AMPLIADO::Entrada& e = c->grupoUnidad[c->ngrpact];
    EscribeCabeceraGrupo(c->BufferTX + n, e);
    n += kCabeceraGrupo;
    const int parte = SIZE_MAXMSJ - n;
    std::memcpy(c->BufferTX + n, e.imagen, static_cast<std::size_t>(parte));
    c->lng_escrita = static_cast<int16_t>(parte);
    n = SIZE_MAXMSJ;
  }
  *longitud = n;
  *banderas = c->ngruposUnidad == 0 ? 1 : 0;
  return c->BufferTX;
}

// Groups of 100 and 200 octets go as messages of 106 and 206, where the normal form sends 246 and
// 70. The price of unsplit groups is messages that are not full.
const uint8_t* ProduceConjuntoAjustesAmpliado(void* contexto, int* longitud, uint16_t* banderas) {
  auto* c = static_cast<CNJAJS_AMPLIADO*>(contexto);
  *longitud = 0;
  *banderas = 1;
  if (c->ngruposUnidad == 0) return c->BufferTX;
  c->BufferTX[0] = c->conjunto;
  c->BufferTX[1] = c->tabla;
  int n = kCabeceraConjunto;
  const CNJAJS_AMPLIADO::Entrada* e = &c->grupoUnidad[c->ngrpact];
  // Large means an image over 240 octets, which cannot fit even alone behind the two heads.
  const bool grande = static_cast<int>(e->long_g_u) + kCabeceraContinuacion > SIZE_MAXMSJ;
  if (c->lng_escrita > 0 || grande) {
    // A group too large for one message goes alone, 240 octets a message.
    EscribeCabeceraGrupo(c->BufferTX + n, *e);
    n += kCabeceraGrupo;
    const int trozo = std::min(kTrozoAmpliado, static_cast<int>(e->long_g_u) - c->lng_escrita);
    std::memcpy(c->BufferTX + n, e->imagen + c->lng_escrita, static_cast<std::size_t>(trozo));
    n += trozo;
    c->lng_escrita = static_cast<int16_t>(c->lng_escrita + trozo);
    // The message ends here even if the tail of the large group was short; the following groups
    // wait for the next call.
    if (c->lng_escrita >= static_cast<int>(e->long_g_u)) TerminaGrupo(c);
    *longitud = n;
    *banderas = c->ngruposUnidad == 0 ? 1 : 0;
    return c->BufferTX;
  }
  // Whole groups; the first that does not fit starts the next message.
  while (c->ngruposUnidad > 0) {
    e = &c->grupoUnidad[c->ngrpact];
    if (static_cast<int>(e->long_g_u) + kCabeceraContinuacion > SIZE_MAXMSJ) break;
    // The first pass cannot stop here, since a group that is not large fits an empty message.
    // Every call therefore sends at least one group and the send moves on.
    if (n + kCabeceraGrupo + static_cast<int>(e->long_g_u) > SIZE_MAXMSJ) break;
    EscribeCabeceraGrupo(c->BufferTX + n, *e);
    n += kCabeceraGrupo;
    if (e->long_g_u > 0) std::memcpy(c->BufferTX + n, e->imagen, e->long_g_u);
    n += static_cast<int>(e->long_g_u);
    TerminaGrupo(c);
  }
  *longitud = n;
  *banderas = c->ngruposUnidad == 0 ? 1 : 0;
  return c->BufferTX;
}

const uint8_t* ProduceFichero(void* contexto, int* longitud, uint16_t* banderas) {
  auto* f = static_cast<PRODUCTOR_FICHERO*>(contexto);
  TRANSFERENCIA_CP30& t = Estado().transferencia;
  const uint32_t pendiente = std::min(t.lng_pendiente, f->longitud);
  const uint32_t trozo = std::min<uint32_t>(pendiente, SIZE_MAXMSJ);
  // The offset comes from what is still pending, not from a stored position: with 500 octets and
  // 254 pending, the segment starts at 246.
  const uint8_t* segmento = f->datos == nullptr ? nullptr : f->datos + (f->longitud - pendiente);
  // The clamped value is written back, so a pending count larger than the file is corrected at the
  // first message.
  t.lng_pendiente = pendiente - trozo;
  *longitud = static_cast<int>(trozo);
  *banderas = pendiente <= static_cast<uint32_t>(SIZE_MAXMSJ) ? 1 : 0;
  TextoEstado(static_cast<int>(t.lngtot - t.lng_pendiente), -1, "");
  return segmento;
}

// Here `banderas` is not a last-message mark: the low bits count the entries and bit 15 says that
// more follow. A list of 50 entries (500 octets) goes as 240, 240 and 20 octets, with 0x8018,
// 0x8018 and 0x0002.
const uint8_t* ProduceOrdenOscilos(void* contexto, int* longitud, uint16_t* banderas) {
  constexpr uint32_t kLleno = ENTRADAS_ORDEN_POR_MENSAJE * TAM_ENTRADA_ORDEN_OSCILO;
  constexpr uint32_t kMasDeUno = 247;
  auto* f = static_cast<PRODUCTOR_FICHERO*>(contexto);
  TRANSFERENCIA_CP30& t = Estado().transferencia;
  const uint32_t pendiente = std::min(t.lng_pendiente, f->longitud);
  // Up to 246 octets go as the last message. With whole entries, 240 pending ends the list and 250
  // leaves one entry for another message.
  const bool mas = pendiente >= kMasDeUno;
  const uint32_t trozo = mas ? kLleno : pendiente;
  const uint8_t* segmento = f->datos == nullptr ? nullptr : f->datos + (f->longitud - pendiente);
  t.lng_pendiente = pendiente - trozo;
  *longitud = static_cast<int>(trozo);
  *banderas = static_cast<uint16_t>((trozo / TAM_ENTRADA_ORDEN_OSCILO) | (mas ? 0x8000u : 0u));
  TextoEstado(static_cast<int>(t.lngtot - t.lng_pendiente), -1, "");
  return segmento;
}

const uint8_t* ProduceConfiguracionESL(void* contexto, int* longitud, uint16_t* banderas) {
  // Octets of the buffer in the first message, and of data behind the
  // repeated length in the others.
  constexpr uint32_t kPrimero = SIZE_MAXMSJ - 1;
  constexpr uint32_t kSiguientes = SIZE_MAXMSJ - 3;
  auto* f = static_cast<PRODUCTOR_FICHERO*>(contexto);
  TRANSFERENCIA_CP30& t = Estado().transferencia;
  const uint32_t pendiente = std::min(t.lng_pendiente, f->longitud);
  const uint32_t hecho = f->longitud - pendiente;
  // The first message is sent straight from the buffer because it already opens with the length.
  // The size test keeps the lines below from reading two length octets out of a shorter buffer.
  if (hecho == 0 || f->longitud < 2) {
    const uint32_t trozo = std::min(pendiente, kPrimero);
    t.lng_pendiente = pendiente - trozo;
    *longitud = static_cast<int>(trozo);
    *banderas = t.lng_pendiente == 0 ? 1 : 0;
    return f->datos;
  }
  // A buffer of 500 octets goes as 245, then 2 + 243 = 245, then 2 + 12 = 14.
  // RecogeConfiguracionESL drops the same two repeated octets on the way back.
  const uint32_t trozo = std::min(pendiente, kSiguientes);
  f->mensaje[0] = f->datos[0];
  f->mensaje[1] = f->datos[1];
  std::memcpy(f->mensaje + 2, f->datos + hecho, trozo);
  t.lng_pendiente = pendiente - trozo;
  *longitud = static_cast<int>(trozo + 2);
  *banderas = t.lng_pendiente == 0 ? 1 : 0;
  return f->mensaje;
}

uint32_t RecogeSucesosCP30(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados) {
  return RecogeRepitiendo(2, carga, n, num_mensaje, destino, almacenados);
}

uint32_t RecogeFaltasA075(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados) {
  return RecogeRepitiendo(2, carga, n, num_mensaje, destino, almacenados);
}

uint32_t RecogeFaltasA226(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados) {
  return RecogeRepitiendo(3, carga, n, num_mensaje, destino, almacenados);
}

uint32_t RecogeValoresAjustes(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados) {
  return RecogeRepitiendo(3, carga, n, num_mensaje, destino, almacenados);
}

uint32_t RecogeListaOscilosCP30(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados) {
  return RecogeRepitiendo(1, carga, n, num_mensaje, destino, almacenados);
}

// Does not use RecogeRepitiendo because the head is dropped from the first message too: two
// messages of 246 octets give 244 + 244 = 488.
uint32_t RecogeParteOsciloCP30(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados) {
  if (EmpiezaRespuesta(num_mensaje)) return 0;
  constexpr int kCabeza = 2;
  TRANSFERENCIA_CP30& t = Estado().transferencia;
  if (t.primer_mensaje) {
    t.primer_mensaje = false;
    t.lngtot = 0;
  }
  if (n < kCabeza) {
    MarcaRespuestaMala("Mensaje más corto que su cabecera repetida");
    return t.lngtot;
  }
  const uint32_t copia = static_cast<uint32_t>(n - kCabeza);
  if (copia > 0) std::memcpy(destino + *almacenados, carga + kCabeza, copia);
  *almacenados += copia;
  t.lngtot += copia;
  return t.lngtot;
}

uint32_t RecogeConfiguracionESL(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados) {
  return RecogeRepitiendo(2, carga, n, num_mensaje, destino, almacenados);
}

uint32_t LongitudReservadaConjunto(int pares) {
  // Each group at most 0x7FFF octets behind its header (a longer one is refused).
  const uint32_t grupos = pares > 0 ? static_cast<uint32_t>(pares) : 0;
  // One pair gives 2 + 32771 + 256 = 33029. The 256 covers one more message of up to 246 octets,
  // and a negative count is taken as no groups.
  return kCabeceraConjunto + grupos * (kCabeceraGrupo + 0x7FFF) + 256;
}

// `destino` is not a store of octets here but the address of a RECOGIDA_CONJUNTO whose `cnj` must
// be set. `almacenados` therefore serves as a count and not as an offset: it receives the running
// total, which also grows with messages marked bad.
uint32_t RecogeConjuntoAjustes(const uint8_t* carga, int n, int num_mensaje, uint8_t* destino, uint32_t* almacenados) {
  auto* r = reinterpret_cast<RECOGIDA_CONJUNTO*>(destino);
  if (EmpiezaRespuesta(num_mensaje)) {
    // The entries receive nothing but this asking's answer.
    const int entradas = std::min<int>(r->cnj->ngruposUnidad, static_cast<int>(r->cnj->grupoUnidad.size()));
    for (int i = 0; i < entradas; ++i) {
      GRUPO_UNIDAD_CNJ& e = r->cnj->grupoUnidad[static_cast<std::size_t>(i)];
      // -1 sets a group that never came apart from one that came with no octets.
      e.long_g_u = -1;
      e.imagen.clear();
      e.recibido = 0;
    }
    r->entradas = 0;
    r->en_grupo = 0;
    r->incompleta = false;
    return 0;
  }
  TRANSFERENCIA_CP30& t = Estado().transferencia;
  if (n < 0) n = 0;
  if (t.primer_mensaje) {
    t.primer_mensaje = false;
    t.lngtot = static_cast<uint32_t>(n);
    // The set and the table are those asked: an answer to another set or
    // table never fills these entries.
    if (n < kCabeceraConjunto) {
      MarcaRespuestaMala("Respuesta de conjunto sin conjunto ni tabla");
    } else if (carga[0] != r->cnj->conjunto || carga[1] != r->cnj->tabla) {
      MarcaRespuestaMala("Respuesta de otro conjunto o tabla");
    } else {
      LeeRegistrosGrupo(r, carga, n, kCabeceraConjunto);
    }
  } else if (r->incompleta) {
    const GRUPO_UNIDAD_CNJ* actual =
        r->entradas > 0 ? &r->cnj->grupoUnidad[static_cast<std::size_t>(r->entradas - 1)] : nullptr;
    if (n < kCabeceraContinuacion) {
      MarcaRespuestaMala("Continuación de grupo cortada");
    } else if (actual == nullptr || carga[0] != r->cnj->conjunto || carga[1] != r->cnj->tabla ||
               carga[2] != actual->grupo || carga[3] != actual->unidad ||
               Lee16(carga + 4) != static_cast<uint32_t>(actual->long_g_u)) {
      MarcaRespuestaMala("Continuación de otro grupo");
    } else {
      GRUPO_UNIDAD_CNJ& e = r->cnj->grupoUnidad[static_cast<std::size_t>(r->entradas - 1)];
      // With 240 of 300 octets held and a message of 106, 60 complete the image and the 40 left,
      // from offset 66, are read as new records. If the image is still short the offset equals n
      // and nothing more is read.
      const uint32_t falta = static_cast<uint32_t>(e.long_g_u) - r->en_grupo;
      const uint32_t k = std::min<uint32_t>(falta, static_cast<uint32_t>(n - kCabeceraContinuacion));
      if (k > 0) std::memcpy(e.imagen.data() + r->en_grupo, carga + kCabeceraContinuacion, k);
      r->en_grupo += k;
      r->incompleta = r->en_grupo < static_cast<uint32_t>(e.long_g_u);
      LeeRegistrosGrupo(r, carga, n, kCabeceraContinuacion + static_cast<int>(k));
    }
    t.lngtot += n > kCabeceraContinuacion ? static_cast<uint32_t>(n - kCabeceraContinuacion) : 0;
  } else {
    if (n < kCabeceraConjunto) {
      MarcaRespuestaMala("Mensaje de conjunto sin conjunto ni tabla");
    } else if (carga[0] != r->cnj->conjunto || carga[1] != r->cnj->tabla) {
      MarcaRespuestaMala("Mensaje de otro conjunto o tabla");
    } else {
      LeeRegistrosGrupo(r, carga, n, kCabeceraConjunto);
    }
    t.lngtot += n > kCabeceraContinuacion ? static_cast<uint32_t>(n - kCabeceraContinuacion) : 0;
  }
  *almacenados = t.lngtot;
  return t.lngtot;
}

bool EsRespuestaConjuntoPedido(const uint8_t* respuesta, int n_respuesta, const uint8_t* pregunta, int n_pregunta) {
  // ASDU header and numbering octet, then set, table and group records; the
  // request's information is set, table and the group/unit pairs.
  constexpr int kInfoRespuesta = 7;
  constexpr int kInfoPregunta = 6;
  if (respuesta == nullptr || pregunta == nullptr || n_respuesta < kInfoRespuesta + kCabeceraConjunto ||
      n_pregunta < kInfoPregunta + kCabeceraConjunto) {
    return false;
  }
  const uint8_t* carga = respuesta + kInfoRespuesta;
  const int n = n_respuesta - kInfoRespuesta;
  if (carga[0] != pregunta[kInfoPregunta] || carga[1] != pregunta[kInfoPregunta + 1]) return false;
  // Each pass asks other groups: its first record tells an answer to an
  // earlier pass of the same set and table; the gatherer checks the rest.
  if (n < kCabeceraConjunto + kCabeceraGrupo) return true;
  // Pairs start at octet 8 of the request, so a request of 12 octets is searched at 8 and 10; an
  // odd octet at the end is ignored.
  for (int par = kInfoPregunta + kCabeceraConjunto; par + 1 < n_pregunta; par += 2) {
    if (pregunta[par] == carga[kCabeceraConjunto] && pregunta[par + 1] == carga[kCabeceraConjunto + 1]) return true;
  }
  return false;
}

uint16_t CalculaCRC16(const uint8_t* datos, std::size_t n) {
  // The table is built once, at the first call.
  static const std::array<uint16_t, 256> tabla = TablaCRC16();
  uint16_t crc = 0;
  // The low octet of the CRC joined with the data octet picks the entry, and the rest moves down
  // eight bits. The single octet 0x01 gives 0xC0C1, and no data gives 0.
  for (std::size_t i = 0; i < n; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ tabla[(crc ^ datos[i]) & 0xFF]);
  return crc;
}

// `datos` must not point into `*bloque`, which is emptied before the data is read. After a failure
// the block is left empty; no data at all is valid and gives a block of just the 29 header octets.
bool ConstruyeBloqueConCrc(const uint8_t* datos, std::size_t n, std::vector<uint8_t>* bloque) {
  bloque->clear();
  if (n > 0xFFFF || (datos == nullptr && n > 0)) {
    ASERCION_TEXTO(false, "lng <= 0xFFFF");
    return false;
  }
  // Zero fills the whole block, so only the fields that differ are written after it: the four '0'
  // characters at 21, the length at 25, the CRC at 27 and the data at 29.
  bloque->assign(TAM_CABECERA_BLOQUE_CRC + n, 0);
  uint8_t* b = bloque->data();
  std::memset(b + 21, '0', 4);
  const uint16_t crc = CalculaCRC16(datos, n);
  Escribe16(b + 25, static_cast<uint16_t>(n));
  Escribe16(b + 27, crc);
  if (n > 0) std::memcpy(b + TAM_CABECERA_BLOQUE_CRC, datos, n);
  return true;
}

// `datos` points into the block received, without a copy, so it lasts only as long as the block
// does.
bool DatosBloqueConCrc(const uint8_t* bloque, std::size_t n, const uint8_t** datos, uint16_t* longitud) {
  *datos = nullptr;
  *longitud = 0;
  if (bloque == nullptr || n < TAM_CABECERA_BLOQUE_CRC) return false;
  const uint32_t lng = Lee16(bloque + 25);
  // The subtraction cannot go below zero after the size test above. A block of 40 octets admits a
  // length of up to 11; octets beyond a shorter length are ignored.
  if (lng > n - TAM_CABECERA_BLOQUE_CRC) return false;
  *longitud = static_cast<uint16_t>(lng);
  *datos = bloque + TAM_CABECERA_BLOQUE_CRC;
  return true;
}
