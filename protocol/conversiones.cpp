/*
 * Converts one item's value between the octets kept locally and the octets a device uses, in both
 * directions. The plain entry points size the destination first, stamp the source with the item's
 * type, then pick a routine by the pair of type identifiers. The profile entry points sit on top:
 * they translate enumerations, scaling, signal and magnitude numbers or constants, often by
 * calling the plain ones with an altered copy of the item or a temporary buffer. Reads and writes
 * are bounded by the buffer sizes, so the destination must be prepared before anything is written.
 * Nothing is kept between calls.
 */
#include "protocol/conversiones.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/valores_estado.h"
#include "profiles/servicios_protocolo.h"
#include "protocol/ProtocoloP30.h"

namespace {

// A device text longer than this is refused by the enumerations.
constexpr int32_t kMaxTextoEnumerado = 500;

// Common end for a pair of types that has no conversion. The assertion carries the position of
// this helper, not that of the caller, so the report alone does not tell which pair was refused.
bool NoSoportado() {
  AsercionFallida(__FILE__, __LINE__, "FALSE");
  return false;
}

// The octets of a buffer that may be read: none when it points nowhere.
int32_t Disponibles(const CDatoAjuste& d) {
  // A negative size counts as empty too, so callers can compare the result with a width or use it
  // as a copy length.
  return d.datos == nullptr || d.tamanio < 0 ? 0 : d.tamanio;
}

// Fixed-width reads: false when the source is shorter than the width.
bool Lee8(const CDatoAjuste& d, uint8_t* v) {
  if (Disponibles(d) < 1) return false;
  *v = d.datos[0];
  return true;
}
bool Lee16De(const CDatoAjuste& d, uint16_t* v) {
  if (Disponibles(d) < 2) return false;
  *v = Lee16(d.datos);
  return true;
}
bool Lee32De(const CDatoAjuste& d, uint32_t* v) {
  if (Disponibles(d) < 4) return false;
  *v = Lee32(d.datos);
  return true;
}
bool LeeFloat(const CDatoAjuste& d, float* f) {
  uint32_t bits;
  if (!Lee32De(d, &bits)) return false;
  // Reinterprets the 32 bits as a float; a cast would instead convert the integer's numeric value.
  std::memcpy(f, &bits, sizeof bits);
  return true;
}

// Fixed-width writes: false when the destination has no room.
bool Escribe8En(CDatoAjuste* d, uint8_t v) {
  if (Disponibles(*d) < 1) return false;
  d->datos[0] = v;
  return true;
}
bool Escribe16En(CDatoAjuste* d, uint16_t v) {
  if (Disponibles(*d) < 2) return false;
  Escribe16(d->datos, v);
  return true;
}
bool Escribe32En(CDatoAjuste* d, uint32_t v) {
  if (Disponibles(*d) < 4) return false;
  Escribe32(d->datos, v);
  return true;
}
bool EscribeFloat(CDatoAjuste* d, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return Escribe32En(d, bits);
}

// Copies at most n octets, no more than either side holds.
void CopiaHasta(CDatoAjuste* destino, const CDatoAjuste& origen, int32_t n) {
  // A negative n, like an empty side, gives k <= 0 and copies nothing. The caller is not told how
  // much was copied.
  int32_t k = std::min(n, std::min(Disponibles(*destino), Disponibles(origen)));
  if (k > 0) std::memcpy(destino->datos, origen.datos, static_cast<std::size_t>(k));
}

// A float truncated towards zero, when the integer can hold it.
bool TruncaEntero(float f, int32_t* v) {
  if (!std::isfinite(f)) return false;
  // The limits are compared in double because 2147483647 has no exact float. The check must come
  // before the cast, which is undefined for a value out of range. For example -3.7 becomes -3,
  // while 2147483648 is refused.
  const double t = std::trunc(static_cast<double>(f));
  if (t < -2147483648.0 || t > 2147483647.0) return false;
  *v = static_cast<int32_t>(t);
  return true;
}
bool TruncaSinSigno(float f, uint32_t* v) {
  if (!std::isfinite(f)) return false;
  const double t = std::trunc(static_cast<double>(f));
  // The comparison follows the truncation, so -0.5 becomes zero and is accepted, while -1.0 is
  // refused.
  if (t < 0.0 || t > 4294967295.0) return false;
  *v = static_cast<uint32_t>(t);
  return true;
}

// A number's text into a device text field: left-aligned, the rest zero,
// never past the field; a field shorter than the 4-octet value stays zero.
void TextoEnCampo(CDatoAjuste* remoto, int32_t tam_local, const std::string& texto) {
  const int32_t n = Disponibles(*remoto);
  if (n < tam_local) return;
  // A longer text is cut: "12345" in a 4-octet field leaves "1234". A text that fills the field
  // has no closing NUL, which TextoRemoto accepts when reading back.
  const int32_t k = std::min(n, static_cast<int32_t>(texto.size()));
  std::memcpy(remoto->datos, texto.data(), static_cast<std::size_t>(k));
}

std::string TextoFloat(float f, int32_t tam) {
  // Significant digits follow the field width, less two characters, within 1 to 60. A field of 8
  // gives 6 digits, so 3.14159265 becomes "3.14159". A sign or an exponent can still exceed the
  // field, and TextoEnCampo then cuts the text. The upper limit keeps the result inside the
  // 128-character buffer.
  const int precision = std::max(1, std::min(tam - 2, 60));
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%.*G", precision, static_cast<double>(f));
  return buffer;
}

// The device text: up to its first NUL, within the field.
std::string TextoRemoto(const CDatoAjuste& remoto) {
  const int32_t n = Disponibles(remoto);
  int32_t k = 0;
  while (k < n && remoto.datos[k] != 0) ++k;
  // The explicit length matters: a field filled to its last octet has no NUL to stop at.
  return std::string(reinterpret_cast<const char*>(remoto.datos), static_cast<std::size_t>(k));
}

// The day of week of a date at its hour, in local time: 1 Sunday .. 7
// Saturday, 0 when the date cannot be represented.
int DiaSemanaLocal(const FECHA_HORA& f) {
  if (f.anio < 1970 || !EsFechaCalendario(f.anio, f.mes, f.dia, f.hora, 0, 0, 0)) return 0;
  std::tm t{};
  t.tm_year = f.anio - 1900;
  t.tm_mon = f.mes - 1;
  t.tm_mday = f.dia;
  t.tm_hour = f.hora;
  // A negative value makes mktime decide whether summer time applies on that date.
  t.tm_isdst = -1;
  // mktime also fills in tm_wday, which is why the call comes before the day is read; it counts
  // from 0 on Sunday, hence the +1 below.
  if (std::mktime(&t) == static_cast<std::time_t>(-1)) return 0;
  return t.tm_wday + 1;
}

// Packs a local date into the seven octets of a CP56Time2a. It fails when the device buffer is
// shorter or LeeFechaHora refuses the local octets.
bool HoraACP56(const CDatoAjuste& local, CDatoAjuste* remoto) {
  FECHA_HORA f;
  if (Disponibles(*remoto) < 7 || !LeeFechaHora(local.datos, static_cast<std::size_t>(Disponibles(local)), &f)) {
    return false;
  }
  uint8_t* o = remoto->datos;
  // Seconds and milliseconds share one 16-bit count: 12 s and 345 ms give 12345, and 59 s with 999
  // ms give 59999, which still fits.
  const uint16_t ms = static_cast<uint16_t>(f.segundo * 1000 + f.milisegundos);
  Escribe16(o, ms);
  // The minute needs six bits; the two bits left carry the FH_RES1 and FH_IV flags. The hour octet
  // below does the same with FH_SU in its top bit.
  o[2] = static_cast<uint8_t>((f.minuto & 0x3F) | ((f.flags & FH_RES1) ? 0x40 : 0) | ((f.flags & FH_IV) ? 0x80 : 0));
  o[3] = static_cast<uint8_t>((f.hora & 0x1F) | ((f.flags & FH_SU) ? 0x80 : 0));
  // The day takes the low five bits and the weekday the top three. Wednesday the 15th is 15 | (4
  // << 5) = 0x8F. A weekday of 0 leaves the top bits clear instead of failing the conversion.
  o[4] = static_cast<uint8_t>((f.dia & 0x1F) | (DiaSemanaLocal(f) << 5));
  o[5] = static_cast<uint8_t>(f.mes & 0x0F);
  // Seven bits hold the year counted from 2000, so the years 2000 to 2127 survive a round trip.
  o[6] = static_cast<uint8_t>((f.anio - 2000) & 0x7F);
  return true;
}

// Unpacks the seven octets with the masks HoraACP56 uses. The weekday bits are dropped, since the
// date implies them.
bool CP56AHora(const CDatoAjuste& remoto, CDatoAjuste* local) {
  if (Disponibles(remoto) < 7 || Disponibles(*local) < static_cast<int32_t>(TAM_FECHA_HORA)) return false;
  const uint8_t* o = remoto.datos;
  FECHA_HORA f{};
  const uint16_t ms = Lee16(o);
  f.anio = static_cast<uint16_t>((o[6] & 0x7F) + 2000);
  f.mes = o[5] & 0x0F;
  f.dia = o[4] & 0x1F;
  f.hora = o[3] & 0x1F;
  f.minuto = o[2] & 0x3F;
  // Splits the combined count again: 12345 gives 12 s and 345 ms.
  f.segundo = static_cast<uint8_t>(ms / 1000);
  f.milisegundos = static_cast<uint16_t>(ms % 1000);
  // The flag bits are collected from three octets. The top bit of the month octet is kept as
  // FH_BIT4; HoraACP56 does not send that one back.
  f.flags = ((o[2] & 0x40) ? FH_RES1 : 0) | ((o[2] & 0x80) ? FH_IV : 0) | ((o[3] & 0x80) ? FH_SU : 0) |
            ((o[5] & 0x80) ? FH_BIT4 : 0);
  uint8_t bytes[TAM_FECHA_HORA];
  EscribeFechaHora(f, bytes);
  std::memcpy(local->datos, bytes, TAM_FECHA_HORA);
  return true;
}

// Local BIT or BOL to the device.
bool DesdeBit(const CDatoAjuste& local, CDatoAjuste* remoto, int32_t tipo_remoto) {
  uint8_t octeto;
  if (!Lee8(local, &octeto)) return false;
  // Any octet other than zero counts as 1, so the device receives 0 or 1 whatever the local octet
  // holds.
  const uint8_t v = octeto != 0 ? 1 : 0;
  switch (tipo_remoto) {
    case ID_BOL:
    case ID_UI8:
    case ID_BSARRAY:
    case ID_CPiSuc:
    case ID_BYTEARRAY:
      return Escribe8En(remoto, v);
    case ID_UI16:
      return Escribe16En(remoto, v);
    case ID_R32IEEESTD754:
      return EscribeFloat(remoto, static_cast<float>(v));
    case ID_OS8ASCII:
      // A text field narrower than the local value is left as prepared and the call still
      // succeeds, the same rule TextoEnCampo applies to numbers.
      if (Disponibles(*remoto) < Disponibles(local)) return true;
      return Escribe8En(remoto, static_cast<uint8_t>('0' + v));
    default:
      return NoSoportado();
  }
}

// Local INT or UIT (v, its 32 bits) to the device.
bool DesdeEntero(const CDatoAjuste& local, CDatoAjuste* remoto, int32_t tipo_local, int32_t tipo_remoto) {
  uint32_t bits;
  if (!Lee32De(local, &bits)) return false;
  // The same 32 bits are read as signed for INT and unsigned otherwise. The difference shows in
  // the float and text targets: 0xFFFFFFFF is -1 for INT and 4294967295 for UIT.
  const bool con_signo = tipo_local == ID_INT;
  const int32_t v = static_cast<int32_t>(bits);
  switch (tipo_remoto) {
    case ID_BOL:
    case ID_CPiSuc:
      // Logical targets take 0 or 1 and nothing else. Testing the unsigned bits also refuses
      // negative values, since -1 reads as 4294967295.
      if (bits > 1) return false;
      return Escribe8En(remoto, static_cast<uint8_t>(bits));
    case ID_UI8:
      // Keeps the low octet without a range check: 300 is sent as 44. The 16-bit case below does
      // likewise, and 70000 is sent as 4464.
      return Escribe8En(remoto, static_cast<uint8_t>(bits));
    case ID_UI16:
    case ID_UI16ARRAY:
      return Escribe16En(remoto, static_cast<uint16_t>(bits));
    case ID_R32IEEESTD754:
      return EscribeFloat(remoto, con_signo ? static_cast<float>(v) : static_cast<float>(bits));
    case ID_BSARRAY:
      return Escribe32En(remoto, bits);
    case ID_OS8ASCII:
      // The 4 is the width of the local value, the least field size for which TextoEnCampo writes
      // anything.
      TextoEnCampo(remoto, 4, con_signo ? std::to_string(v) : std::to_string(bits));
      return true;
    case ID_BYTEARRAY:
      // A buffer smaller than the local value stays as prepared, and the result is still true.
      if (Disponibles(*remoto) >= Disponibles(local)) Escribe32En(remoto, bits);
      return true;
    case ID_CP24HMS:
      if (con_signo || Disponibles(*remoto) < 3) return NoSoportado();
      // The value is a count of seconds split into hours, minutes and seconds: 45296 gives 12, 34
      // and 56. Remoto2Local joins them again for a UIT.
      remoto->datos[0] = static_cast<uint8_t>((bits / 3600) & 0x1F);
      remoto->datos[1] = static_cast<uint8_t>(((bits % 3600) / 60) & 0x3F);
      remoto->datos[2] = static_cast<uint8_t>((bits % 60) & 0x3F);
      return true;
    default:
      return NoSoportado();
  }
}

// Local FLOAT to the device.
bool DesdeFloat(const CDatoAjuste& local, CDatoAjuste* remoto, int32_t tipo_remoto) {
  float f;
  if (!LeeFloat(local, &f)) return false;
  int32_t t;
  switch (tipo_remoto) {
    case ID_BOL:
    case ID_BSARRAY:
    case ID_CPiSuc:
      // Just the exact values 0 and 1 are accepted; 0.5, 2 and NaN are refused, not rounded.
      if (f != 0.0f && f != 1.0f) return false;
      return Escribe8En(remoto, f == 1.0f ? 1 : 0);
    case ID_UI8:
      // The fraction is dropped and then the low octet kept: 3.9 is sent as 3 and 300.5 as 44.
      // NaN, infinities and values beyond 32 bits fail in TruncaEntero.
      return TruncaEntero(f, &t) && Escribe8En(remoto, static_cast<uint8_t>(t));
    case ID_UI16:
      return TruncaEntero(f, &t) && Escribe16En(remoto, static_cast<uint16_t>(t));
    case ID_R32IEEESTD754:
      return EscribeFloat(remoto, f);
    case ID_OS8ASCII:
      TextoEnCampo(remoto, 4, TextoFloat(f, Disponibles(*remoto)));
      return true;
    case ID_BYTEARRAY: {
      uint32_t bits;
      // An octet array receives the float's own bits, not its integer value or its text.
      std::memcpy(&bits, &f, sizeof bits);
      if (Disponibles(*remoto) >= Disponibles(local)) Escribe32En(remoto, bits);
      return true;
    }
    default:
      return NoSoportado();
  }
}

// Local HORA or HORA24 to the device.
bool DesdeHora(const CDatoAjuste& local, CDatoAjuste* remoto, int32_t tipo_local, int32_t tipo_remoto) {
  const int32_t n_local = Disponibles(local);
  switch (tipo_remoto) {
    case ID_CP56TIME2A:
      // The two device time formats have one local partner apiece: HORA for the full date, HORA24
      // for the time of day. A crossed pair is refused as unsupported.
      if (tipo_local != ID_HORA) return NoSoportado();
      return HoraACP56(local, remoto);
    case ID_CP24HMS:
      if (tipo_local != ID_HORA24) return NoSoportado();
      if (n_local < 3 || Disponibles(*remoto) < 3) return false;
      remoto->datos[0] = local.datos[0] & 0x1F;
      remoto->datos[1] = local.datos[1] & 0x3F;
      remoto->datos[2] = local.datos[2] & 0x3F;
      return true;
    case ID_OS8ASCII:
      CopiaHasta(remoto, local, n_local);
      // The terminator is added if there is room after the copied octets; a field of exactly
      // n_local octets ends without one.
      if (Disponibles(*remoto) > n_local) remoto->datos[n_local] = 0;
      return true;
    case ID_BYTEARRAY:
      if (Disponibles(*remoto) >= n_local) CopiaHasta(remoto, local, n_local);
      return true;
    default:
      return NoSoportado();
  }
}

bool Local2Remoto(const CDatoAjuste& local, CDatoAjuste* remoto, const DEF_AJUSTE& info) {
  const int32_t tl = info.IDTipoDatoLocal;
  const int32_t tr = info.IDTipoDatoRemoto;
  if (tl == tr) {
    // Equal types need no translation, so the octets go across as they are, up to the shorter of
    // the two buffers and the item's device size.
    CopiaHasta(remoto, local, info.tamanioajusteRemoto);
    const int32_t k = info.tamanioajusteLocal;
    // Closes the value at the end of the local size when that lies inside the device buffer: with
    // 10 local and 16 device octets, octet 9 becomes zero. With 20 local and 16 device octets
    // nothing is overwritten.
    if (k >= 1 && k <= info.tamanioajusteRemoto && k <= Disponibles(*remoto)) remoto->datos[k - 1] = 0;
    return true;
  }
  switch (tl) {
    case ID_BIT:
    case ID_BOL:
      return DesdeBit(local, remoto, tr);
    case ID_INT:
    case ID_UIT:
      return DesdeEntero(local, remoto, tl, tr);
    case ID_FLOAT:
      return DesdeFloat(local, remoto, tr);
    case ID_HORA:
    case ID_HORA24:
      return DesdeHora(local, remoto, tl, tr);
    case ID_ASCII:
      if (tr != ID_OS8ASCII) return NoSoportado();
      CopiaHasta(remoto, local, info.tamanioajusteRemoto);
      return true;
    case ID_BYTES:
      if (tr != ID_BYTEARRAY) return NoSoportado();
      CopiaHasta(remoto, local, Disponibles(local));
      return true;
    case ID_DIRIP:
    case ID_DIRMAC: {
      if (tr != ID_BYTEARRAY) return NoSoportado();
      const int32_t n = Disponibles(*remoto);
      if (Disponibles(local) < n) return false;
      // Addresses travel in reverse order: local A B C D becomes D C B A. The device size sets how
      // many octets are mirrored, so a shorter local value is refused above instead of being read
      // past its end.
      for (int32_t i = 0; i < n; ++i) remoto->datos[n - 1 - i] = local.datos[i];
      return true;
    }
    default:
      return NoSoportado();
  }
}

// Writes a number to a local BIT, BOL, INT, UIT or FLOAT.
bool NumeroALocal(CDatoAjuste* local, int32_t tipo_local, uint32_t v, float f) {
  // Callers supply the number in both forms and the local type selects one: v for the integer and
  // logical types, f for FLOAT. BIT and BOL store the low octet of v unchanged, so a caller
  // wanting 0 or 1 must reduce it first.
  switch (tipo_local) {
    case ID_BIT:
    case ID_BOL:
      return Escribe8En(local, static_cast<uint8_t>(v));
    case ID_INT:
    case ID_UIT:
      return Escribe32En(local, v);
    case ID_FLOAT:
      return EscribeFloat(local, f);
    default:
      return NoSoportado();
  }
}

bool Remoto2Local(CDatoAjuste* local, const CDatoAjuste& remoto, const DEF_AJUSTE& info) {
  const int32_t tl = info.IDTipoDatoLocal;
  const int32_t tr = info.IDTipoDatoRemoto;
  if (tl == tr) {
    CopiaHasta(local, remoto, info.tamanioajusteLocal);
    return true;
  }
  switch (tr) {
    case ID_BOL:
    case ID_CPiSuc: {
      uint8_t o;
      // The type pair is checked before the source is read, so an unsupported pair raises the
      // assertion even when the source is too short.
      if (tl != ID_BIT && tl != ID_INT && tl != ID_UIT && tl != ID_FLOAT) return NoSoportado();
      if (!Lee8(remoto, &o)) return false;
      const uint32_t b = o != 0 ? 1 : 0;
      return NumeroALocal(local, tl, b, static_cast<float>(b));
    }
    case ID_UI8: {
      uint8_t o;
      if (tl == ID_BIT || tl == ID_BOL || tl == ID_INT || tl == ID_UIT || tl == ID_FLOAT) {
        if (!Lee8(remoto, &o)) return false;
        return NumeroALocal(local, tl, o, static_cast<float>(o));
      }
      return NoSoportado();
    }
    case ID_UI16: {
      uint16_t v;
      if (tl != ID_BIT && tl != ID_INT && tl != ID_UIT && tl != ID_FLOAT) return NoSoportado();
      if (!Lee16De(remoto, &v)) return false;
      return NumeroALocal(local, tl, tl == ID_BIT ? (v & 0xFFu) : v, static_cast<float>(v));
    }
    case ID_SI16: {
      uint16_t v;
      if (tl != ID_INT) return NoSoportado();
      if (!Lee16De(remoto, &v)) return false;
      // The cast through int16_t extends the sign: 0xFFFE becomes -2 in the 32-bit local value,
      // not 65534.
      return Escribe32En(local, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))));
    }
    case ID_R32IEEESTD754: {
      float f;
      if (tl != ID_BIT && tl != ID_BOL && tl != ID_INT && tl != ID_UIT && tl != ID_FLOAT) return NoSoportado();
      if (!LeeFloat(remoto, &f)) return false;
      if (tl == ID_FLOAT) return EscribeFloat(local, f);
      // Unsigned values need their own truncation, because 3000000000 is valid for UIT but lies
      // outside the range TruncaEntero accepts.
      if (tl == ID_UIT) {
        uint32_t u;
        return TruncaSinSigno(f, &u) && Escribe32En(local, u);
      }
      int32_t t;
      if (tl == ID_INT) return TruncaEntero(f, &t) && Escribe32En(local, static_cast<uint32_t>(t));
      if (f == 1.0f) return Escribe8En(local, 1);
      if (f == 0.0f) return Escribe8En(local, 0);
      return TruncaEntero(f, &t) && Escribe8En(local, static_cast<uint8_t>(t));
    }
    case ID_BSARRAY: {
      uint8_t o;
      if (tl != ID_BIT && tl != ID_BOL && tl != ID_INT && tl != ID_UIT && tl != ID_FLOAT) return NoSoportado();
      if (!Lee8(remoto, &o)) return false;
      // Logical types get 0 or 1, while the numeric ones below get the octet's value. Just the
      // first octet of the array is read in either case.
      if (tl == ID_BIT || tl == ID_BOL) return Escribe8En(local, o != 0 ? 1 : 0);
      return NumeroALocal(local, tl, o, static_cast<float>(o));
    }
    case ID_UI16ARRAY: {
      uint16_t v;
      if (tl != ID_INT && tl != ID_UIT) return NoSoportado();
      if (!Lee16De(remoto, &v)) return false;
      return Escribe32En(local, v);
    }
    case ID_CP56TIME2A:
      if (tl != ID_HORA) return NoSoportado();
      return CP56AHora(remoto, local);
    case ID_CP24HMS: {
      if (tl != ID_HORA24 && tl != ID_UIT) return NoSoportado();
      if (Disponibles(remoto) < 3) return false;
      const uint8_t h = remoto.datos[0] & 0x1F, m = remoto.datos[1] & 0x3F, s = remoto.datos[2] & 0x3F;
      // Joins the three fields into seconds, the reverse of DesdeEntero: 12, 34 and 56 give 45296.
      if (tl == ID_UIT) return Escribe32En(local, h * 3600u + m * 60u + s);
      if (Disponibles(*local) < 3) return false;
      local->datos[0] = h;
      local->datos[1] = m;
      local->datos[2] = s;
      return true;
    }
    case ID_OS8ASCII: {
      const std::string texto = TextoRemoto(remoto);
      switch (tl) {
        case ID_BIT:
        case ID_BOL:
        case ID_INT:
        case ID_UIT: {
          // Parsing in 64 bits lets both "-1" and "4294967295" through; the cast then gives the 32
          // bits that INT and UIT store. Text that does not start with a number gives 0, not a
          // failure.
          const uint32_t v = static_cast<uint32_t>(std::strtoll(texto.c_str(), nullptr, 10));
          return NumeroALocal(local, tl, tl == ID_BIT || tl == ID_BOL ? (v & 0xFFu) : v, 0.0f);
        }
        case ID_FLOAT:
          return EscribeFloat(local, std::strtof(texto.c_str(), nullptr));
        default:
          // The field's octets; a longer local value keeps its zero tail.
          CopiaHasta(local, remoto, Disponibles(*local));
          return true;
      }
    }
    case ID_BYTEARRAY:
      if (tl == ID_DIRIP || tl == ID_DIRMAC) {
        // Here the local size sets how many octets are mirrored, undoing the reversal done in
        // Local2Remoto.
        const int32_t n = Disponibles(*local);
        if (Disponibles(remoto) < n) return false;
        for (int32_t i = 0; i < n; ++i) local->datos[n - 1 - i] = remoto.datos[i];
        return true;
      }
      CopiaHasta(local, remoto, Disponibles(remoto));
      return true;
    default:
      return NoSoportado();
  }
}

// The size a plain conversion gives the device buffer.
int32_t TamanioRemoto(const DEF_AJUSTE& info) {
  // Three types have a fixed size that overrides the one declared in the item. ID_BSARRAY gets
  // four octets because DesdeEntero writes 32 bits to it, although the BIT and FLOAT sources fill
  // just the first.
  switch (info.IDTipoDatoRemoto) {
    case ID_CPiSuc:
      return 1;
    case ID_BSARRAY:
      return 4;
    case ID_UI16ARRAY:
      return 2;
    default:
      return info.tamanioajusteRemoto;
  }
}

// Empties a destination for a new value, keeping its valido.
void Prepara(CDatoAjuste* d, int32_t tamanio, int32_t tipo) {
  // Saved before the reallocation and put back after it, so that the flag does not depend on what
  // Reserva does.
  const uint8_t valido = d->valido;
  d->Reserva(tamanio);
  d->tipo = tipo;
  d->valido = valido;
}

// The parameter text's tokens after its first field; none without a comma.
std::vector<std::string> TokensParametros(const char* parametros, bool* hay_coma) {
  std::vector<std::string> tokens;
  const char* p = std::strchr(parametros, ',');
  *hay_coma = p != nullptr;
  // Every comma starts a token, so "E,0,OFF,1,ON" yields 0, OFF, 1 and ON. Two commas in a row, or
  // one at the end, yield an empty token.
  while (p != nullptr) {
    const char* inicio = p + 1;
    p = std::strchr(inicio, ',');
    tokens.emplace_back(inicio, p == nullptr ? std::strlen(inicio) : static_cast<std::size_t>(p - inicio));
  }
  return tokens;
}

int32_t Numero(const std::string& texto) {
  return miatoi(__FILE__, __LINE__, texto.c_str());
}

std::string Mayusculas(std::string s) {
  // toupper is undefined for a negative char, hence the cast; letters above 127 would otherwise be
  // passed as negative values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The parameter text of a nul-padded field, bounded by its array.
std::string Parametros(const DEF_AJUSTE& info) {
  return std::string(info.Parametros, strnlen(info.Parametros, sizeof info.Parametros));
}

// Splits "a,b" into two floats, so "10,0.5" gives 10 and 0.5. Without a comma it fails and leaves
// both outputs unset, so callers must test the result before using them.
bool DosNumeros(const DEF_AJUSTE& info, float* a, float* b) {
  const std::string texto = Parametros(info);
  const std::size_t coma = texto.find(',');
  if (coma == std::string::npos) return false;
  *a = std::strtof(texto.c_str(), nullptr);
  *b = std::strtof(texto.c_str() + coma + 1, nullptr);
  return true;
}

// The constant of a CONSTANTE item as a local value of its type; false when
// the type has none (the caller's value is then used).
bool Constante(const DEF_AJUSTE& info, uint8_t octetos[4], int32_t* tamanio) {
  const std::string texto = Parametros(info);
  switch (info.IDTipoDatoLocal) {
    case ID_BIT:
      // A BIT constant is reduced to 0 or 1 here, since DesdeBit and the local copy treat it as
      // one octet.
      octetos[0] = Numero(texto) != 0 ? 1 : 0;
      *tamanio = 1;
      return true;
    case ID_INT:
    case ID_UIT:
      Escribe32(octetos, static_cast<uint32_t>(Numero(texto)));
      *tamanio = 4;
      return true;
    case ID_FLOAT: {
      const float f = std::strtof(texto.c_str(), nullptr);
      std::memcpy(octetos, &f, 4);
      *tamanio = 4;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Collects the numbers the signal and magnitude conversions need, so that they can work without
// the protocol object. The logical device is referred to, not copied, so it must outlive the use
// of the result.
NUMERACION_P30 NumeracionP30(const CProtocoloP30& protocolo) {
  NUMERACION_P30 n;
  n.primera_senial_part = protocolo.primera_senial_part();
  n.primera_mag_part = protocolo.primera_mag_part();
  n.senial_nula_univ = protocolo.senial_nula_univ();
  n.senial_nula_part = protocolo.senial_nula_part();
  n.mag_nula_univ = protocolo.mag_nula_univ();
  n.mag_nula_part = protocolo.mag_nula_part();
  n.LD = protocolo.LD();
  if (n.LD != nullptr) {
    n.offset_universal_sens = n.LD->UserSD_UniversalOffset;
    n.offset_universal_mags = n.LD->UserSA_UniversalOffset;
  }
  return n;
}

// The destination is sized before the conversion because the write helpers refuse a buffer without
// room. Its old content is given up even when the conversion then fails. The source's type is
// overwritten with the item's.
bool ConvertirLocal2Remoto(CDatoAjuste* local, CDatoAjuste* remoto, const DEF_AJUSTE& info) {
  Prepara(remoto, TamanioRemoto(info), info.IDTipoDatoRemoto);
  local->tipo = info.IDTipoDatoLocal;
  return Local2Remoto(*local, remoto, info);
}

// Mirror of ConvertirLocal2Remoto; here the destination takes the size declared in the item, with
// no special cases by type.
bool ConvertirRemoto2Local(CDatoAjuste* local, CDatoAjuste* remoto, const DEF_AJUSTE& info) {
  Prepara(local, info.tamanioajusteLocal, info.IDTipoDatoLocal);
  remoto->tipo = info.IDTipoDatoRemoto;
  return Remoto2Local(local, *remoto, info);
}

bool fcnConversionLocal2Remoto(const DEF_AJUSTE& info, CDatoAjuste* local, CDatoAjuste* remoto,
                               const NUMERACION_P30& numeracion) {
  // Done ahead of the switch so that the paths that fail early, or write text directly, also find
  // a destination of the right size and type. The plain conversions prepare it again.
  Prepara(remoto, info.tamanioajusteRemoto, info.IDTipoDatoRemoto);
  switch (info.TipoConversion) {
    case BITMOVE:
      return ConvertirLocal2Remoto(local, remoto, info);
    case CONVERSIONENUMERADA: {
      // The enumeration's values are 32-bit numbers: a narrower local value
      // cannot be one.
      uint32_t bits;
      if (!Lee32De(*local, &bits)) return false;
      const int32_t v = static_cast<int32_t>(bits);
      bool hay_coma;
      const std::vector<std::string> tokens = TokensParametros(info.Parametros, &hay_coma);
      if (!hay_coma) return false;
      // Tokens go in pairs, local number then device value, and the first match wins. With
      // "E,0,OFF,1,ON" a local 1 sends "ON". A last token without a partner is ignored.
      for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
        if (Numero(tokens[i]) != v) continue;
        if (info.IDTipoDatoRemoto == ID_OS8ASCII) {
          if (info.tamanioajusteRemoto >= kMaxTextoEnumerado) return false;
          const int32_t n = std::min(Disponibles(*remoto), static_cast<int32_t>(tokens[i + 1].size()));
          if (n > 0) std::memcpy(remoto->datos, tokens[i + 1].data(), static_cast<std::size_t>(n));
          return true;
        }
        uint8_t copia[4];
        Escribe32(copia, static_cast<uint32_t>(Numero(tokens[i + 1])));
        CDatoAjuste dispositivo;
        // The matched device number is presented as if it were a local value of the same type, so
        // the plain conversion gives it the device's width. The buffer is on the stack and is used
        // just during this call.
        dispositivo.Apunta(copia, 4, local->tipo);
        return ConvertirLocal2Remoto(&dispositivo, remoto, info);
      }
      return false;
    }
    case OFFSETESCALADO: {
      float a, b;
      if (!DosNumeros(info, &a, &b)) return false;
      // Works in two steps through a float: an altered copy of the item turns the local value into
      // a 4-octet float, and a second copy turns the scaled result into the real device type.
      DEF_AJUSTE a_float = info;
      a_float.IDTipoDatoRemoto = ID_R32IEEESTD754;
      a_float.tamanioajusteRemoto = 4;
      CDatoAjuste x;
      if (!ConvertirLocal2Remoto(local, &x, a_float)) return false;
      float fx;
      if (!LeeFloat(x, &fx)) return false;
      // Inverse of the formula in the other direction. With a = 10 and b = 0.5, a local 20 becomes
      // 20 / 0.5 - 10 = 30.
      const float y = fx / b - a;
      uint8_t octetos_y[4];
      std::memcpy(octetos_y, &y, 4);
      CDatoAjuste ly;
      ly.Apunta(octetos_y, 4, ID_FLOAT);
      DEF_AJUSTE desde_float = info;
      desde_float.IDTipoDatoLocal = ID_FLOAT;
      desde_float.tamanioajusteLocal = 4;
      const int32_t tipo_local = local->tipo;
      const bool ok = ConvertirLocal2Remoto(&ly, remoto, desde_float);
      local->tipo = tipo_local;
      return ok;
    }
    case CONVERSIONMAGNITUD:
    case CONVERSIONSENIAL: {
      const bool magnitud = info.TipoConversion == CONVERSIONMAGNITUD;
      if (!magnitud && Disponibles(*local) < 4) return false;
      if (!ConvertirLocal2Remoto(local, remoto, info)) return false;
      int32_t v;
      // A magnitude converted to four octets is read whole, so that a number above 65535 reaches
      // the range check below instead of being cut first.
      if (magnitud && Disponibles(*remoto) == 4) {
        v = static_cast<int32_t>(Lee32(remoto->datos));
      } else {
        uint16_t v16;
        if (!Lee16De(*remoto, &v16)) return false;
        v = v16;
      }
      const int32_t offset = magnitud ? numeracion.offset_universal_mags : numeracion.offset_universal_sens;
      const int32_t nula = magnitud ? numeracion.mag_nula_univ : numeracion.senial_nula_univ;
      const int32_t primera = magnitud ? numeracion.primera_mag_part : numeracion.primera_senial_part;
      int64_t r;
      // Numbers from the universal offset upwards are the device's own and are shifted to its
      // first number. With an offset of 1000 and a first number of 300, a local 1005 becomes 305.
      // The null number is excluded even when it lies in that range and is translated by the
      // functions below.
      if (v >= offset && v != nula) {
        // A number past the device's 16 bits names none of its own: refused,
        // not cut to another.
        r = int64_t{primera} + (int64_t{v} - offset);
        if (r < 0 || r > 0xFFFF) return false;
      } else {
        r = magnitud ? NumMagnitudLocalARemoto(v, numeracion.LD) : NumSenialLocalARemoto(v, numeracion.LD);
      }
      return Escribe16En(remoto, static_cast<uint16_t>(r));
    }
    case CONSTANTE: {
      uint8_t octetos[4] = {};
      int32_t tamanio = 0;
      // Types without a constant fall back to converting the caller's value as BITMOVE does.
      if (!Constante(info, octetos, &tamanio)) return ConvertirLocal2Remoto(local, remoto, info);
      CDatoAjuste constante;
      constante.Apunta(octetos, tamanio, info.IDTipoDatoLocal);
      const bool ok = ConvertirLocal2Remoto(&constante, remoto, info);
      // The constant was converted from a temporary, so the caller's octets stay as they were; its
      // type is still set, as the plain conversion would have done.
      local->tipo = info.IDTipoDatoLocal;
      return ok;
    }
    default:
      return NoSoportado();
  }
}

bool fcnConversionRemoto2Local(const DEF_AJUSTE& info, CDatoAjuste* local, CDatoAjuste* remoto,
                               const NUMERACION_P30& numeracion) {
  Prepara(local, info.tamanioajusteLocal, info.IDTipoDatoLocal);
  switch (info.TipoConversion) {
    case BITMOVE:
      return ConvertirRemoto2Local(local, remoto, info);
    case CONVERSIONENUMERADA: {
      // The result is a 32-bit number, so a smaller local size is refused before any token is
      // read.
      if (info.tamanioajusteLocal < 4) return false;
      bool hay_coma;
      const std::vector<std::string> tokens = TokensParametros(info.Parametros, &hay_coma);
      if (!hay_coma) return false;
      if (info.IDTipoDatoRemoto == ID_OS8ASCII) {
        if (info.tamanioajusteRemoto >= kMaxTextoEnumerado) return false;
        std::string texto = TextoRemoto(*remoto);
        if (static_cast<int32_t>(texto.size()) > info.tamanioajusteRemoto) {
          texto.resize(static_cast<std::size_t>(std::max(0, info.tamanioajusteRemoto)));
        }
        // Both sides are put in capitals, so a device answering "on" matches the token "ON". The
        // comparison covers the whole text, not a prefix.
        texto = Mayusculas(texto);
        for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
          if (Mayusculas(tokens[i + 1]) == texto) {
            return Escribe32En(local, static_cast<uint32_t>(Numero(tokens[i])));
          }
        }
        return false;
      }
      // The local buffer first holds the device's number as an intermediate value, and is then
      // overwritten with its partner. With "E,0,10,1,20" a device 20 ends as a local 1. If no pair
      // matches, the call fails with the device's number still in the buffer.
      if (!ConvertirRemoto2Local(local, remoto, info)) return false;
      uint32_t bits;
      if (!Lee32De(*local, &bits)) return false;
      const int32_t x = static_cast<int32_t>(bits);
      for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
        if (Numero(tokens[i + 1]) == x) return Escribe32En(local, static_cast<uint32_t>(Numero(tokens[i])));
      }
      return false;
    }
    case OFFSETESCALADO: {
      float a, b;
      if (!DosNumeros(info, &a, &b)) return false;
      DEF_AJUSTE a_float = info;
      a_float.IDTipoDatoLocal = ID_FLOAT;
      a_float.tamanioajusteLocal = 4;
      CDatoAjuste x;
      // The plain conversion overwrites the source's type, so the one it came with is put back
      // once the conversion succeeds.
      const int32_t tipo_remoto = remoto->tipo;
      if (!ConvertirRemoto2Local(&x, remoto, a_float)) return false;
      remoto->tipo = tipo_remoto;
      float fx;
      if (!LeeFloat(x, &fx)) return false;
      // Reverses the scaling of the other direction: with a = 10 and b = 0.5, a device 30 gives
      // (30 + 10) * 0.5 = 20. An integer local type then drops any fraction.
      const float y = (fx + a) * b;
      uint8_t octetos_y[4];
      std::memcpy(octetos_y, &y, 4);
      CDatoAjuste ry;
      ry.Apunta(octetos_y, 4, ID_R32IEEESTD754);
      DEF_AJUSTE desde_float = info;
      desde_float.IDTipoDatoRemoto = ID_R32IEEESTD754;
      desde_float.tamanioajusteRemoto = 4;
      return ConvertirRemoto2Local(local, &ry, desde_float);
    }
    case CONVERSIONMAGNITUD:
    case CONVERSIONSENIAL: {
      const bool magnitud = info.TipoConversion == CONVERSIONMAGNITUD;
      if (!magnitud && info.tamanioajusteLocal < 4) return false;
      if (!ConvertirRemoto2Local(local, remoto, info)) return false;
      uint16_t v16;
      if (!Lee16De(*local, &v16)) return false;
      const int32_t v = v16;
      const int32_t primera = magnitud ? numeracion.primera_mag_part : numeracion.primera_senial_part;
      const int32_t nula = magnitud ? numeracion.mag_nula_part : numeracion.senial_nula_part;
      const int32_t offset = magnitud ? numeracion.offset_universal_mags : numeracion.offset_universal_sens;
      int32_t r;
      // The opposite shift: with a first number of 300 and an offset of 1000, a device 305 becomes
      // 1005. Lower numbers and the device's null number go through the translation functions
      // instead.
      if (v >= primera && v != nula) {
        r = offset + (v - primera);
      } else {
        r = magnitud ? NumMagnitudRemotoALocal(v, numeracion.LD) : NumSenialRemotoALocal(v, numeracion.LD);
      }
      // A magnitude replaces the first two octets and a signal four, which is why the size check
      // above applies to signals alone.
      if (magnitud) return Escribe16En(local, static_cast<uint16_t>(r));
      return Escribe32En(local, static_cast<uint32_t>(r));
    }
    case CONSTANTE: {
      // The device value is converted first even though a constant may replace it, so a reply that
      // cannot be converted still fails the item. Types without a constant keep the converted
      // value.
      if (!ConvertirRemoto2Local(local, remoto, info)) return false;
      uint8_t octetos[4] = {};
      int32_t tamanio = 0;
      if (Constante(info, octetos, &tamanio)) {
        if (Disponibles(*local) < tamanio) return false;
        std::memcpy(local->datos, octetos, static_cast<std::size_t>(tamanio));
      }
      return true;
    }
    default:
      return NoSoportado();
  }
}
