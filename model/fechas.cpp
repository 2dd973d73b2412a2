/*
 * Converts dates between the device's octets, the FECHA_HORA and FECHA_HORA_REG structures and
 * CHighTime, then validates, formats and compares them. Conversions copy fields even when they
 * make no real date; validity is judged by EsFechaCalendario or recorded in the FHR_FORMATO_MALO
 * flag. Formatting and ordering test that flag first and the calendar second, so neither does
 * arithmetic on a bad date. The closing functions are orderings for texts, signal numbers and
 * remote descriptions.
 */
#include "model/fechas.h"

#include <cstring>
#include <ctime>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/orden_bytes.h"
#include "model/claves_fecha.h"

namespace {

// strcmp promises only the sign of its result; this brings it to exactly -1, 0 or 1.
int Signo(int64_t v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// 2024 and 2000 are leap years, 1900 is not.
bool EsBisiesto(int anio) {
  return anio % 4 == 0 && (anio % 100 != 0 || anio % 400 == 0);
}

// mes must already be 1 to 12, as it indexes the table; EsFechaCalendario tests it earlier in the
// same condition.
int DiasDelMes(int anio, int mes) {
  static const int kDias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return mes == 2 && EsBisiesto(anio) ? 29 : kDias[mes - 1];
}

}  // namespace

// Fields are read one by one at fixed offsets, so structure padding plays no part. A null pointer
// or short block leaves f untouched. The unused fields are kept too, so EscribeFechaHora can give
// back the same octets.
bool LeeFechaHora(const uint8_t* b, std::size_t tam, FECHA_HORA* f) {
  if (b == nullptr || f == nullptr || tam < TAM_FECHA_HORA) return false;
  f->anio = Lee16(b);
  f->mes = b[2];
  f->dia = b[3];
  f->hora = b[4];
  f->minuto = b[5];
  f->segundo = b[6];
  f->no_usado1 = b[7];
  f->milisegundos = Lee16(b + 8);
  f->no_usado2 = Lee16(b + 10);
  f->flags = Lee32(b + 12);
  return true;
}

void EscribeFechaHora(const FECHA_HORA& f, uint8_t b[TAM_FECHA_HORA]) {
  Escribe16(b, f.anio);
  b[2] = f.mes;
  b[3] = f.dia;
  b[4] = f.hora;
  b[5] = f.minuto;
  b[6] = f.segundo;
  b[7] = f.no_usado1;
  Escribe16(b + 8, f.milisegundos);
  Escribe16(b + 10, f.no_usado2);
  Escribe32(b + 12, f.flags);
}

// The record form differs from the device form: year and milliseconds take 4 octets each, which
// moves every later field, and the flags start at octet 16.
bool LeeFechaHoraReg(const uint8_t* b, std::size_t tam, FECHA_HORA_REG* f) {
  if (b == nullptr || f == nullptr || tam < TAM_FECHA_HORA_REG) return false;
  f->anio = static_cast<int32_t>(Lee32(b));
  f->mes = b[4];
  f->dia = b[5];
  f->hora = b[6];
  f->minuto = b[7];
  f->segundo = b[8];
  std::memcpy(f->no_usado, b + 9, 3);
  f->milisegundos = static_cast<int32_t>(Lee32(b + 12));
  f->flags = Lee32(b + 16);
  return true;
}

void EscribeFechaHoraReg(const FECHA_HORA_REG& f, uint8_t b[TAM_FECHA_HORA_REG]) {
  Escribe32(b, static_cast<uint32_t>(f.anio));
  b[4] = f.mes;
  b[5] = f.dia;
  b[6] = f.hora;
  b[7] = f.minuto;
  b[8] = f.segundo;
  std::memcpy(b + 9, f.no_usado, 3);
  Escribe32(b + 12, static_cast<uint32_t>(f.milisegundos));
  Escribe32(b + 16, f.flags);
}

// Unpacks seven octets, least significant first, masking off the bits that share an octet with a
// field. Ranges are not checked: the seconds can reach 65, and EsFechaComValida is the test for
// that.
bool FechaBinariaAFecha(FECHA_HORA* f, const uint8_t* t, std::size_t tam) {
  if (f == nullptr || t == nullptr || tam < TAM_ETIQUETA_TIEMPO) return false;
  // Seven bits of year counted from 2000, so 2000 to 2127.
  f->anio = static_cast<uint16_t>((t[6] & 0x7F) + 2000);
  f->mes = t[5] & 0x0F;
  f->dia = t[4] & 0x1F;  // the day of the week is dropped
  f->hora = t[3] & 0x1F;
  f->minuto = t[2] & 0x3F;
  // Seconds and milliseconds travel as one count: octets 0x39 0x30 make 12345, that is 12 s and
  // 345 ms.
  const unsigned m = t[0] + 256u * t[1];
  f->segundo = static_cast<uint8_t>(m / 1000);
  f->milisegundos = static_cast<uint16_t>(m % 1000);
  // Only the three flags this format carries are replaced. The rest survive, so f->flags must hold
  // a defined value before the call.
  uint32_t flags = f->flags & ~(FH_RES1 | FH_IV | FH_SU);
  if (t[2] & 0x40) flags |= FH_RES1;
  if (t[2] & 0x80) flags |= FH_IV;
  if (t[3] & 0x80) flags |= FH_SU;
  f->flags = flags;
  return true;
}

void FechaRegistroAFecha(FECHA_HORA* f, const FECHA_HORA_REG& reg) {
  if (f == nullptr) return;
  // Narrowed to 16 bits; only years 0 to 65535 come through unchanged.
  f->anio = static_cast<uint16_t>(reg.anio);
  f->mes = reg.mes;
  f->dia = reg.dia;
  f->hora = reg.hora;
  f->minuto = reg.minuto;
  f->segundo = reg.segundo;
  f->milisegundos = static_cast<uint16_t>(reg.milisegundos);
  uint32_t flags = f->flags & ~(FH_RES1 | FH_IV | FH_SU | FH_BIT3 | FH_BIT4);
  flags |= reg.flags & (FH_RES1 | FH_IV | FH_SU | FH_BIT3);
  // This bit has a different place in a record, so it is moved by hand instead of going through
  // the common mask.
  if (reg.flags & FHR_BIT4_FH) flags |= FH_BIT4;
  f->flags = flags;
}

namespace {

// The fields of a device date into a record date; true when they make a
// local calendar time.
bool CopiaCamposFecha(FECHA_HORA_REG* reg, const FECHA_HORA& f) {
  // The fields are stored before any check, so a record with a bad date still shows what the
  // device sent.
  reg->anio = f.anio;
  reg->mes = f.mes;
  reg->dia = f.dia;
  reg->hora = f.hora;
  reg->minuto = f.minuto;
  reg->segundo = f.segundo;
  reg->milisegundos = f.milisegundos;
  std::tm t{};
  // tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
  t.tm_year = f.anio - 1900;
  t.tm_mon = f.mes - 1;
  t.tm_mday = f.dia;
  t.tm_hour = f.hora;
  t.tm_min = f.minuto;
  t.tm_sec = f.segundo;
  // Lets the library decide whether daylight saving applies at that local time.
  t.tm_isdst = -1;
  // mktime moves an impossible date on instead of failing: check it first.
  return EsFechaCalendario(f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo, f.milisegundos) &&
         std::mktime(&t) != static_cast<std::time_t>(-1);
}

}  // namespace

// FHR_FORMATO_MALO is cleared with the copied flags and set again only if this date fails, so a
// reused record does not keep an old verdict.
void FechaAFechaRegistro(FECHA_HORA_REG* reg, const FECHA_HORA& f) {
  if (reg == nullptr) return;
  uint32_t flags = reg->flags & ~(FH_RES1 | FH_IV | FH_SU | FH_BIT3 | FHR_FORMATO_MALO | FHR_BIT4_FH);
  flags |= f.flags & (FH_RES1 | FH_IV | FH_SU | FH_BIT3);
  if (f.flags & FH_BIT4) flags |= FHR_BIT4_FH;
  if (!CopiaCamposFecha(reg, f)) flags |= FHR_FORMATO_MALO;
  reg->flags = flags;
}

// Differs from FechaAFechaRegistro in one flag: FH_BIT4 is not carried over, and the record's own
// FHR_BIT4_FH stays as it was.
void FechaEquipoAMarcaTiempo(FECHA_HORA_REG* reg, const FECHA_HORA& f) {
  if (reg == nullptr) return;
  uint32_t flags = reg->flags & ~(FH_RES1 | FH_IV | FH_SU | FH_BIT3 | FHR_FORMATO_MALO);
  flags |= f.flags & (FH_RES1 | FH_IV | FH_SU | FH_BIT3);
  if (!CopiaCamposFecha(reg, f)) flags |= FHR_FORMATO_MALO;
  reg->flags = flags;
}

// Flags and unused fields of f are left alone, and on failure nothing in f changes.
bool FechaHoraAFecha(const CHighTime& t, FECHA_HORA* f) {
  SYSTEMTIME st;
  if (f == nullptr || !t.ComoSystemTime(&st)) return false;
  f->anio = st.wYear;
  f->mes = static_cast<uint8_t>(st.wMonth);
  f->dia = static_cast<uint8_t>(st.wDay);
  f->hora = static_cast<uint8_t>(st.wHour);
  f->minuto = static_cast<uint8_t>(st.wMinute);
  f->segundo = static_cast<uint8_t>(st.wSecond);
  f->milisegundos = st.wMilliseconds;
  return true;
}

bool EsFechaCalendario(int anio, int mes, int dia, int hora, int minuto, int segundo, int milisegundos) {
  // CHighTime lets every field carry into the next; a record's date must be a
  // real calendar date, so each field is held to its own range here.
  if (mes < 1 || mes > 12 || dia < 1 || dia > DiasDelMes(anio, mes)) return false;
  if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59) return false;
  if (milisegundos < 0 || milisegundos > 999) return false;
  CHighTime t;
  // The zone-free field checks passed, CHighTime still has its say: a date it cannot hold is
  // refused here.
  return t.PonFechaHora(anio, mes, dia, hora, minuto, segundo, milisegundos, 0, 0);
}

bool EsFechaRegistroValida(const FECHA_HORA_REG& f) {
  return EsFechaCalendario(f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo, f.milisegundos);
}

bool EsFechaComValida(const FECHA_HORA& f) {
  return EsFechaCalendario(f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo, f.milisegundos);
}

CHighTime FechaRegistroAHighTime(const FECHA_HORA_REG& f) {
  CHighTime t;
  // Checked first because CHighTime would carry the excess: 31 April would turn into 1 May instead
  // of an invalid time.
  if (!EsFechaRegistroValida(f)) {
    t.PonEstado(HT_INVALIDO);
    return t;
  }
  t.PonFechaHora(f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo, f.milisegundos, 0, 0);
  return t;
}

std::string FormateaFechaHora(const FECHA_HORA_REG& f, const char* formato) {
  // Six asterisks mean the record was flagged; "***-***" means its fields make no calendar date.
  if (FormatoMalo(f)) return "******";
  if (!EsFechaRegistroValida(f)) return "***-***";
  return FechaRegistroAHighTime(f).Formato(formato);
}

// Gives the distance from origen to f with its sign: 1.25 s earlier reads "-001.250", and equal
// times get a blank for the sign.
std::string FormateaFechaRegistro(const FECHA_HORA_REG& f, const FECHA_HORA_REG& origen, bool forma_reloj) {
  ASERCION_TEXTO(!FormatoMalo(origen), "p_f_h_origen->flags.formato_malo == false");
  if (FormatoMalo(f)) return "******";
  if (!EsFechaRegistroValida(f) || !EsFechaRegistroValida(origen)) return "***-***";
  const CHighTime t = FechaRegistroAHighTime(f);
  const CHighTime t0 = FechaRegistroAHighTime(origen);
  CDuracionHT d = t - t0;
  char signo = ' ';
  if (d.Cuenta() < 0) {
    signo = '-';
    // Subtracted the other way round so that the duration is positive and the sign is printed
    // once, from signo.
    d = t0 - t;
  } else if (d.Cuenta() > 0) {
    signo = '+';
  }
  if (!forma_reloj) {
    return Formato("%c%03lld.%03lld", signo, static_cast<long long>(d.TotalSegundos()),
                   static_cast<long long>(d.Milisegundos()));
  }
  // The clock form shows no milliseconds, so it rounds: 12 s 600 ms shows 13 seconds, while
  // exactly 500 ms stays at 12.
  if (d.Milisegundos() > 500) d = d + CDuracionHT(0, 0, 0, 1);
  return Formato("%c%s", signo, d.Formato("%H:%M:%S").c_str());
}

int ComparaFechasRegistro(const FECHA_HORA_REG& a, const FECHA_HORA_REG& b, int ascendente) {
  return ComparaClavesFecha(ClaveFechaRegistro(a), ClaveFechaRegistro(b), ascendente);
}

// The rank sorts flagged records (0) before impossible dates (1) and those before real ones (2).
// The instant counts only in rank 2.
CLAVE_FECHA_REG ClaveFechaRegistro(const FECHA_HORA_REG& f) {
  if (FormatoMalo(f)) return {0, 0};
  if (!EsFechaRegistroValida(f)) return {1, 0};
  return {2, FechaRegistroAHighTime(f).Cuenta()};
}

int ComparaClavesFecha(const CLAVE_FECHA_REG& a, const CLAVE_FECHA_REG& b, int ascendente) {
  // The rank order ignores ascendente, so unusable dates come first in both directions.
  if (a.rango != b.rango) return a.rango < b.rango ? -1 : 1;
  // Unusable dates of one rank are equal to each other, which keeps the ordering consistent for a
  // sort.
  if (a.rango < 2 || a.instante == b.instante) return 0;
  const int s = a.instante < b.instante ? -1 : 1;
  // Any value other than 1 sorts descending.
  return ascendente == 1 ? s : -s;
}

// Only the low octet counts, so 0x101 and 0x001 are equal. The flag runs the other way from
// ascendente: 1 means largest first.
int ComparaBytes(uint32_t a, uint32_t b, int descendente) {
  const uint8_t x = static_cast<uint8_t>(a);
  const uint8_t y = static_cast<uint8_t>(b);
  if (x == y) return 0;
  if (descendente == 1) return x > y ? -1 : 1;
  return x < y ? -1 : 1;
}

bool PrecedeTexto(const char* a, const char* b) {
  return ComparaCadenas(a, b) < 0;
}

// A null text compares as an empty one, so the two are equal and sort before any other text.
int ComparaCadenas(const char* a, const char* b) {
  return Signo(std::strcmp(a != nullptr ? a : "", b != nullptr ? b : ""));
}

int ComparaNumerosSenial(uint16_t a, uint16_t b) {
  // Both operands are widened first, so the difference cannot overflow; its size has no meaning
  // beyond the sign.
  return static_cast<int>(a) - static_cast<int>(b);
}

// Compares the low 16 bits and puts zero after every other number: 7, 0, 3 sort as 3, 7, 0.
// Equality is tested first so that two zeros compare equal.
int ComparaNumerosSenialCeroAlFinal(uint32_t a, uint32_t b) {
  const int x = static_cast<int>(a & 0xFFFF);
  const int y = static_cast<int>(b & 0xFFFF);
  if (x == y) return 0;
  if (x == 0) return 1;
  if (y == 0) return -1;
  return x - y;
}

// Strict ordering by c, u, g, o and then off; equal descriptions give false both ways, as a sort
// requires.
bool PrecedeDireccionRemota(const DESC_REMOTA_AJUSTE& a, const DESC_REMOTA_AJUSTE& b) {
  if (a.c != b.c) return a.c < b.c;
  if (a.u != b.u) return a.u < b.u;
  if (a.g != b.g) return a.g < b.g;
  if (a.o != b.o) return a.o < b.o;
  return a.off < b.off;
}

bool PrecedeRegistroRemoto(const DESC_REMOTA_AJUSTE& a, const DESC_REMOTA_AJUSTE& b) {
  if (a.tipo_aj != b.tipo_aj) return a.tipo_aj < b.tipo_aj;
  return PrecedeDireccionRemota(a, b);
}

// Leaves off out, so descriptions differing only in off count as the same address;
// PrecedeDireccionRemota, which compares off last, places them side by side.
bool MismaDireccionRemota(const DESC_REMOTA_AJUSTE& a, const DESC_REMOTA_AJUSTE& b) {
  return a.c == b.c && a.g == b.g && a.o == b.o && a.u == b.u;
}
