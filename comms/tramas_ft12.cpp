/*
 * Finds, checks and wraps FT1.2 link frames held in byte buffers, and compares the ASDUs they
 * carry with a constant table. BuscaTramaFT12 and BytesQueFaltanFT12 walk received bytes by the
 * same rules, one to locate a message and the other to tell how much is still to come. On prefixed
 * lines LongitudMensajePrefijado measures the message and QuitaPrefijoRed leaves the bare frame at
 * the start, the place where ValidaTramaRecibida expects it. No state is kept between calls.
 */
#include "comms/tramas_ft12.h"

#include <algorithm>
#include <cstring>

#include "core/orden_bytes.h"

namespace {

// Seven bytes are needed because the TypeID sits at offset 6, behind the four header bytes, the
// control field and the address. PRM must be set, so the same TypeID in a device's own frame does
// not count. Checksum and end byte play no part in the answer.
bool EsTramaClaveSinPrefijo(const uint8_t* d, int n) {
  if (n < 7 || d[0] != INICIO_TRAMA_VARIABLE || d[3] != INICIO_TRAMA_VARIABLE) return false;
  return (d[4] & BIT_PRM) != 0 && (d[6] == 116 || d[6] == 216);
}

}  // namespace

uint8_t SumaComprobacion(const uint8_t* bytes, int n) {
  unsigned suma = 0;
  for (int i = 0; i < n; ++i) suma += bytes[i];
  // Keeping the low octet drops the carry: 0xFF + 0x02 = 0x101 gives 0x01.
  return static_cast<uint8_t>(suma & 0xFF);
}

int ReiniciosDichosEn(const uint8_t* datos, int n, uint8_t* dirs, int max) {
  constexpr uint8_t kIdentificacion = 5;
  constexpr uint8_t kCausaReinicio = 5;
  int hallados = 0;
  if (datos == nullptr || dirs == nullptr) return 0;
  // Six bytes left are enough to read the header. The checks below run from left to right, so the
  // end byte and the checksum are only read once `fin` is known to lie within `n`.
  for (int i = 0; i + 6 <= n && hallados < max;) {
    const int l = datos[i + 1];
    const int fin = i + l + 6;  // past the stop character
    if (datos[i] != 0x68 || datos[i + 2] != l || datos[i + 3] != 0x68 || l < 9 || fin > n ||
        datos[fin - 1] != 0x16 || SumaComprobacion(datos + i + 4, l) != datos[fin - 2]) {
      // Only one byte is skipped, since a real frame may begin inside what looked like a header.
      // This is also how a network prefix is stepped over.
      ++i;
      continue;
    }
    const uint8_t dir = datos[i + 5];
    // Offsets from the start character: 5 is the link address, 6 the TypeID and 8 the COT. The
    // search among the addresses already written keeps each one once.
    if (datos[i + 6] == kIdentificacion && datos[i + 8] == kCausaReinicio &&
        std::find(dirs, dirs + hallados, dir) == dirs + hallados) {
      dirs[hallados++] = dir;
    }
    // A valid frame is jumped whole, so that bytes of its data are not taken for another start.
    i = fin;
  }
  return hallados;
}

PosicionTrama BuscaTramaFT12(const uint8_t* datos, int n) {
  PosicionTrama r;
  if (datos == nullptr) return r;
  int pos = 0;
  while (pos < n) {
    const int resta = n - pos;
    const uint8_t b = datos[pos];
    if (b == INICIO_TRAMA_VARIABLE) {
      // The repeated length and the second start character are not there yet, so nothing can be
      // decided and the search stops here instead of treating the byte as garbage.
      if (resta < 4) return r;
      if (datos[pos + 3] == INICIO_TRAMA_VARIABLE && datos[pos + 1] == datos[pos + 2]) {
        // Four header bytes, L octets, the checksum and the end byte: L = 9 gives 15. The checksum
        // is not looked at here, only in ValidaTramaRecibida.
        const int total = datos[pos + 1] + 6;
        if (resta >= total && datos[pos + total - 1] == FIN_TRAMA) {
          r.completa = true;
          r.basura = pos;
          r.longitud = total;
        }
        return r;
      }
    } else if (b == INICIO_TRAMA_FIJA) {
      if (resta < TAM_TRAMA_FIJA) return r;
      // Without its end byte this 0x10 is taken as noise and the search goes on with the next
      // byte, unlike a variable header with equal lengths, which stops it.
      if (datos[pos + 4] == FIN_TRAMA) {
        r.completa = true;
        r.basura = pos;
        r.longitud = TAM_TRAMA_FIJA;
        return r;
      }
    } else if (b == CARACTER_SIMPLE && pos == 0) {
      // Only as the first byte of the answer: behind other bytes it is noise,
      // and a frame behind it is the answer.
      r.completa = true;
      r.basura = pos;
      r.longitud = 1;
      return r;
    }
    ++pos;
  }
  return r;
}

int BytesQueFaltanFT12(const uint8_t* datos, int n) {
  if (datos == nullptr) return 1;
  // The first place where a frame may start decides, as in the search: any
  // frame further on needs at least as many bytes.
  for (int pos = 0; pos < n; ++pos) {
    const int resta = n - pos;
    const uint8_t b = datos[pos];
    if (b == INICIO_TRAMA_VARIABLE) {
      // A lone 0x68 asks for 3 more bytes, enough to see the whole header.
      if (resta < 4) return 4 - resta;
      if (datos[pos + 3] == INICIO_TRAMA_VARIABLE && datos[pos + 1] == datos[pos + 2]) {
        const int total = datos[pos + 1] + 6;
        if (resta < total) return total - resta;
        // All the announced bytes are here but the last is not the end byte. The search would stop
        // at this same place, so the answer is 1 and never 0.
        return datos[pos + total - 1] == FIN_TRAMA ? 0 : 1;
      }
    } else if (b == INICIO_TRAMA_FIJA) {
      if (resta < TAM_TRAMA_FIJA) return TAM_TRAMA_FIJA - resta;
      if (datos[pos + 4] == FIN_TRAMA) return 0;
    } else if (b == CARACTER_SIMPLE && pos == 0) {
      return 0;
    }
  }
  return 1;
}

int LongitudMensajePrefijado(const uint8_t* datos, int n, int capacidad) {
  if (datos == nullptr || n < TAM_PREFIJO_RED) return 0;
  // The mark in bytes 8 and 9 is read before the length, because with either of these two values
  // the message is the prefix alone, whatever length it holds.
  const uint16_t marca = Lee16(datos + 8);
  if (marca == PREFIJO_ENVIADO || marca == PREFIJO_SIN_RESPUESTA) return TAM_PREFIJO_RED;
  // The announced length leaves the prefix out: 15 means 25 bytes in all, and until they have come
  // the result is 0.
  const int total = TAM_PREFIJO_RED + Lee16(datos + 6);
  if (total > capacidad) return n;
  return n >= total ? total : 0;
}

// Layout: kind (4 bytes), function code from the low four bits of the control field (2), frame
// length (2) and mark (2). The control field is byte 4 of a variable frame and byte 1 of a fixed
// one. Bytes that start no known frame leave the kind at 0, which MensajeEnOtroEntramado does not
// accept.
void EscribePrefijoRed(const uint8_t* trama, int longitud, uint8_t prefijo[TAM_PREFIJO_RED]) {
  uint32_t tipo = 0;
  uint16_t funcion = 0;
  if (longitud > 0 && trama[0] == INICIO_TRAMA_VARIABLE) {
    tipo = 1;
    if (longitud > 4) funcion = trama[4] & 0x0F;
  } else if (longitud > 0 && trama[0] == INICIO_TRAMA_FIJA) {
    tipo = 2;
    if (longitud > 1) funcion = trama[1] & 0x0F;
  } else if (longitud > 0 && trama[0] == CARACTER_SIMPLE) {
    tipo = 3;
  }
  Escribe32(prefijo, tipo);
  Escribe16(prefijo + 4, funcion);
  Escribe16(prefijo + 6, static_cast<uint16_t>(longitud));
  Escribe16(prefijo + 8, PREFIJO_ENVIADO);
}

PrefijoRecibido QuitaPrefijoRed(uint8_t* datos, uint32_t* n) {
  if (datos == nullptr || n == nullptr || *n < static_cast<uint32_t>(TAM_PREFIJO_RED)) {
    return PrefijoRecibido::Erroneo;
  }
  const uint16_t marca = Lee16(datos + 8);
  if (marca == PREFIJO_ENVIADO || marca == PREFIJO_SIN_RESPUESTA) return PrefijoRecibido::SinRespuesta;
  // `n` changes only when a message is returned. With 30 bytes received and 15 announced, 25 are
  // used, `n` becomes 15 and the last five no longer count.
  const uint32_t longitud = Lee16(datos + 6);
  if (TAM_PREFIJO_RED + longitud > *n) return PrefijoRecibido::Erroneo;
  // Source and destination overlap when the frame is longer than the prefix, hence memmove.
  std::memmove(datos, datos + TAM_PREFIJO_RED, longitud);
  *n = longitud;
  return PrefijoRecibido::Mensaje;
}

bool MensajeEnOtroEntramado(const uint8_t* datos, int n, bool prefijado) {
  if (datos == nullptr || n <= 0) return false;
  if (prefijado) {
    // No prefix starts as a frame does: its first byte is the kind, 1 to 3.
    const PosicionTrama p = BuscaTramaFT12(datos, n);
    return p.completa && p.basura == 0;
  }
  // A frame found behind other bytes can already be read on a bare line. What remains is, for
  // example, a prefix with a single 0xE5 behind it: 11 bytes with an announced length of 1.
  if (n < TAM_PREFIJO_RED || BuscaTramaFT12(datos, n).completa) return false;
  const uint32_t tipo = static_cast<uint32_t>(datos[0]) | (static_cast<uint32_t>(datos[1]) << 8) |
                        (static_cast<uint32_t>(datos[2]) << 16) | (static_cast<uint32_t>(datos[3]) << 24);
  if (tipo < 1 || tipo > 3) return false;
  // The prefix and exactly the frame it announces, or the prefix alone.
  const uint16_t marca = Lee16(datos + 8);
  if (marca == PREFIJO_ENVIADO || marca == PREFIJO_SIN_RESPUESTA) return n == TAM_PREFIJO_RED;
  return n == TAM_PREFIJO_RED + Lee16(datos + 6);
}

TramaValidada ValidaTramaRecibida(const uint8_t* d, int n) {
  TramaValidada r;
  if (d == nullptr || n <= 0) {
    r.error = ERRFMT;
    r.traza = "ERRFMT";
    return r;
  }
  if (n >= TAM_MIN_TRAMA_VARIABLE && d[0] == INICIO_TRAMA_VARIABLE && d[1] == d[2] &&
      d[3] == INICIO_TRAMA_VARIABLE) {
    // At least 14 bytes means L of 8 or more: control field, address and the six header octets. A
    // variable frame that fails here matches neither case below and ends as ERRFMT.
    const int l = d[1];
    // The frame itself must hold an ASDU header and fit in what came.
    if (l + 6 >= TAM_MIN_TRAMA_VARIABLE && l + 6 <= n && d[l + 5] == FIN_TRAMA) {
      if (SumaComprobacion(d + 4, l) == d[l + 4]) {
        r.tipo = RX_VARIABLE;
        r.longitud = l + 6;
      } else {
        r.error = ERRLRC;
        r.traza = "ERRLRC";
      }
      return r;
    }
  }
  if (n >= TAM_TRAMA_FIJA && d[0] == INICIO_TRAMA_FIJA) {
    if (d[4] != FIN_TRAMA) {
      r.error = ERRFMT;
      r.traza = "ERRFMT";
    } else if (static_cast<uint8_t>(d[1] + d[2]) == d[3]) {
      r.tipo = RX_FIJA;
      r.longitud = TAM_TRAMA_FIJA;
    } else {
      r.error = ERRLRC;
      r.traza = "ERRLRC(2)";
    }
    return r;
  }
  if (d[0] == CARACTER_SIMPLE) {
    r.tipo = RX_CARACTER_SIMPLE;
    r.longitud = 1;
    return r;
  }
  r.error = ERRFMT;
  r.traza = "ERRFMT";
  return r;
}

bool EsTramaClave(const uint8_t* datos, int n) {
  if (datos == nullptr || n <= 0) return false;
  if (EsTramaClaveSinPrefijo(datos, n)) return true;
  return n > TAM_PREFIJO_RED && EsTramaClaveSinPrefijo(datos + TAM_PREFIJO_RED, n - TAM_PREFIJO_RED);
}

namespace {

// `banderas` says which of the expected values count. A value without its flag is never compared:
// the row of TypeID 1 has V and F, so its COT of 0 demands nothing.
struct FilaEasdu {
  uint8_t type_id;
  uint8_t banderas;
  uint8_t vsq;
  uint8_t cot;
  uint8_t fun;
  uint8_t inf;
};

// These bits are also the results of FalloEasdu, so changing one changes what its callers receive.
constexpr uint8_t V = 1, C = 2, F = 4, I = 8;

// Both lookups go row by row and stop at TypeID 0, so the end row must stay last. The expected COT
// need not equal the TypeID: 228 expects 79.
const FilaEasdu kTablaEasdu[] = {
    {1, V | F, 129, 0, 255, 0},          {3, V | C | F | I, 1, 2, 255, 144},
    {5, V, 129, 0, 0, 0},                {6, V | F | I, 129, 0, 255, 0},
    {8, V | C | F | I, 129, 10, 255, 0}, {9, V | C | F | I, 9, 2, 255, 148},
    {23, C | I, 0, 31, 0, 0},            {26, V | C | I, 129, 31, 0, 0},
    {27, V | C | I, 129, 31, 0, 0},      {28, V | C | I, 129, 31, 0, 0},
    {29, V | C | I, 129, 31, 0, 0},      {30, V | C | I, 129, 31, 0, 0},
    {31, V | C | I, 129, 31, 0, 0},      {65, V | C | I, 129, 65, 0, 0},
    {66, V | C | I, 129, 66, 0, 0},      {68, V | C | I, 129, 68, 0, 0},
    {69, V | C, 129, 69, 0, 0},          {70, V | C, 129, 70, 0, 0},
    {71, V | C | I, 129, 71, 0, 0},      {72, C, 0, 72, 0, 0},
    {74, V | C | I, 129, 74, 0, 0},      {75, C | I, 0, 75, 0, 180},
    {77, V | C, 129, 77, 0, 0},          {78, C, 0, 78, 0, 0},
    {79, V | C | I, 129, 79, 0, 10},     {80, C, 0, 80, 0, 0},
    {100, V | F | I, 129, 0, 100, 0},    {101, V | C | F | I, 129, 101, 100, 0},
    {103, V | C | F | I, 129, 103, 100, 0}, {110, C | F | I, 0, 110, 100, 0},
    {111, C | F | I, 0, 111, 100, 0},    {112, C | F | I, 0, 112, 100, 0},
    {113, C | F | I, 0, 113, 100, 0},    {116, V | C | F | I, 129, 116, 255, 0},
    {120, V | C, 129, 120, 0, 0},        {121, C, 0, 121, 0, 0},
    {127, V | C | I, 129, 127, 0, 220},  {151, V | C | F, 129, 151, 254, 0},
    {153, V | C | F, 129, 153, 254, 0},  {155, V | C, 129, 155, 0, 0},
    {156, V | C, 129, 156, 0, 0},        {179, V | C | F, 129, 179, 255, 0},
    {180, V | C | F, 129, 180, 255, 0},  {181, V | C, 129, 181, 0, 0},
    {182, V | C, 129, 182, 0, 0},        {216, V | C | F | I, 129, 216, 255, 0},
    {220, V | C | I, 129, 220, 0, 0},    {223, V | C | F, 129, 223, 254, 0},
    {224, V | C | F, 129, 224, 254, 0},  {225, V | C | I, 129, 225, 0, 220},
    {226, C, 0, 226, 0, 0},              {227, C, 0, 127, 0, 0},
    {228, V | C | I, 129, 79, 0, 10},    {229, C, 0, 80, 0, 0},
    {230, V | C | F, 129, 230, 255, 0},  {231, C | F | I, 0, 111, 100, 0},
    {232, C | F | I, 0, 110, 100, 0},    {0, 0, 0, 0, 0, 0},
};
static_assert(sizeof kTablaEasdu / sizeof kTablaEasdu[0] == 58, "57 rows and the end row");

}  // namespace

// `inf` is written only when the result is true; otherwise the caller's value stays as it was.
bool EasduFijaInf(uint8_t type_id, uint8_t* inf) {
  for (const FilaEasdu& f : kTablaEasdu) {
    if (f.type_id == 0) break;
    if (f.type_id != type_id) continue;
    if ((f.banderas & I) == 0) return false;
    if (inf != nullptr) *inf = f.inf;
    return true;
  }
  return false;
}

int FalloEasdu(const uint8_t* asdu, int longitud) {
  if (asdu == nullptr || longitud < 1) return -1;
  const FilaEasdu* fila = nullptr;
  for (const FilaEasdu& f : kTablaEasdu) {
    if (f.type_id == 0) break;
    if (f.type_id == asdu[0]) {
      fila = &f;
      break;
    }
  }
  if (fila == nullptr) return -1;
  struct Campo {
    uint8_t bandera;
    int octeto;
    uint8_t esperado;
  };
  // The order of these entries decides which field is reported when several fail.
  const Campo campos[] = {
      {V, 1, fila->vsq},
      {C, 2, fila->cot},
      {F, 4, fila->fun},
      {I, 5, fila->inf},
  };
  for (const Campo& c : campos) {
    if ((fila->banderas & c.bandera) == 0) continue;
    // A field beyond the end counts as failed: four octets of TypeID 1 with VSQ 129 pass V, but
    // FUN would be octet 4, so the result is 4.
    if (c.octeto >= longitud || asdu[c.octeto] != c.esperado) return c.bandera;
  }
  return 0;
}
