#include "comms/tramas_ft12.h"

#include <cstring>

#include "core/orden_bytes.h"

namespace {

bool EsTramaClaveSinPrefijo(const uint8_t* d, int n) {
  if (n < 7 || d[0] != INICIO_TRAMA_VARIABLE || d[3] != INICIO_TRAMA_VARIABLE) return false;
  return (d[4] & BIT_PRM) != 0 && (d[6] == 116 || d[6] == 216);
}

}  // namespace

uint8_t SumaComprobacion(const uint8_t* bytes, int n) {
  unsigned suma = 0;
  for (int i = 0; i < n; ++i) suma += bytes[i];
  return static_cast<uint8_t>(suma & 0xFF);
}

PosicionTrama BuscaTramaFT12(const uint8_t* datos, int n) {
  PosicionTrama r;
  if (datos == nullptr) return r;
  int pos = 0;
  while (pos < n) {
    const int resta = n - pos;
    const uint8_t b = datos[pos];
    if (b == INICIO_TRAMA_VARIABLE) {
      if (resta < 4) return r;
      if (datos[pos + 3] == INICIO_TRAMA_VARIABLE && datos[pos + 1] == datos[pos + 2]) {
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
      if (resta < 4) return 4 - resta;
      if (datos[pos + 3] == INICIO_TRAMA_VARIABLE && datos[pos + 1] == datos[pos + 2]) {
        const int total = datos[pos + 1] + 6;
        if (resta < total) return total - resta;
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
  const uint16_t marca = Lee16(datos + 8);
  if (marca == PREFIJO_ENVIADO || marca == PREFIJO_SIN_RESPUESTA) return TAM_PREFIJO_RED;
  const int total = TAM_PREFIJO_RED + Lee16(datos + 6);
  if (total > capacidad) return n;
  return n >= total ? total : 0;
}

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
  const uint32_t longitud = Lee16(datos + 6);
  if (TAM_PREFIJO_RED + longitud > *n) return PrefijoRecibido::Erroneo;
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
