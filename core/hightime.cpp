/*
 * Keeps dates and durations as signed 64-bit counts of 100 ns, dates starting from 1 January 1601,
 * together with a state: null, invalid or valid. Field values pass through PonDesdeCampos to
 * CamposAHighTime, and reading goes back through Campos and HighTimeACampos. Sums and differences
 * are worked out in 128 bits and checked by ResultadoOperacion, so an overflow becomes an invalid
 * state. Formatting first replaces its own codes and then leaves the rest to strftime. A failed
 * step can leave an old count behind, so the state has to be looked at before the count.
 */
#include "core/hightime.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/orden_bytes.h"

namespace {

constexpr int64_t kTicksPorSegundo = 10000000;
constexpr int64_t kTicksPorDia = 86400 * kTicksPorSegundo;
// Day number of 1601-01-01 in the count of days from 1 January of year 0.
constexpr int64_t kDia1601 = 584754;

// Days before each month, and days up to the end of each month (non-leap).
constexpr int kAcumulados[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kFinMes[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

constexpr __int128 kMax64 = std::numeric_limits<int64_t>::max();
constexpr __int128 kMin64 = std::numeric_limits<int64_t>::min();

bool Cabe64(__int128 v) {
  return v >= kMin64 && v <= kMax64;
}

// One replacement code of the formats: the text looked for and the number to
// write in its place, with or without leading zeros.
struct CodigoFormato {
  const char* codigo;
  int64_t valor;
  bool con_ceros;
};

std::string TextoCodigo(const CodigoFormato& c) {
  return c.con_ceros ? Formato("%03lld", static_cast<long long>(c.valor))
                     : Formato("%lld", static_cast<long long>(c.valor));
}

void ReemplazaEnTexto(std::string& texto, const std::string& patron, const std::string& reemplazo) {
  std::size_t pos = 0;
  // The search goes on after the inserted text, so a replacement that contains the pattern is not
  // replaced again. The pattern must not be empty, or the loop would not end.
  while ((pos = texto.find(patron, pos)) != std::string::npos) {
    texto.replace(pos, patron.size(), reemplazo);
    pos += reemplazo.size();
  }
}

std::string FormateaTexto(const char* formato, const CodigoFormato* codigos, int num_codigos,
                          const TIEMPO_HT& campos) {
  std::string copia = formato != nullptr ? formato : "";
  // These codes must be replaced before strftime runs, because it can give %s, %u, %n and %D
  // meanings of its own.
  for (int i = 0; i < num_codigos; ++i) ReemplazaEnTexto(copia, codigos[i].codigo, TextoCodigo(codigos[i]));
  std::tm t;
  CamposATm(campos, &t);
  char salida[129];
  std::size_t n = std::strftime(salida, sizeof salida, copia.c_str(), &t);
  // n is 0 when the result and its terminator exceed 129 bytes, which gives an empty string.
  return std::string(salida, n);
}

// Copies at most tam - 1 characters and always terminates.
void CopiaAcotada(char* destino, int tam, const char* origen) {
  // tam has to be at least 1, which the FormatoBuffer methods check, since tam - 1 would wrap
  // around as an unsigned size.
  std::size_t n = std::min(std::strlen(origen), static_cast<std::size_t>(tam - 1));
  std::memcpy(destino, origen, n);
  destino[n] = '\0';
}

char* FormateaBuffer(char* buffer, int tam, const char* formato, const CodigoFormato* codigos,
                     int num_codigos, const TIEMPO_HT& campos) {
  // Works inside the caller's buffer: the format is cut to tam - 1 characters, and a code whose
  // replacement would not fit stays in the text.
  CopiaAcotada(buffer, tam, formato);
  for (int i = 0; i < num_codigos; ++i) {
    ReemplazaTodo(buffer, tam, codigos[i].codigo, TextoCodigo(codigos[i]).c_str());
  }
  std::vector<char> copia(static_cast<std::size_t>(std::max(10, tam + 1)), '\0');
  // strftime may not read its format from the buffer it writes, so the format moves to a copy.
  std::memcpy(copia.data(), buffer, std::strlen(buffer) + 1);
  std::tm t;
  CamposATm(campos, &t);
  // After a 0 the buffer's contents are not defined, so it is set to an empty text.
  if (std::strftime(buffer, static_cast<std::size_t>(tam), copia.data(), &t) == 0) buffer[0] = '\0';
  return buffer;
}

TIEMPO_HT CamposDe(int anio, int mes, int dia, int hora, int minuto, int segundo, int milisegundo,
                   int microsegundo, int nanosegundo) {
  TIEMPO_HT c{};
  c.anio = anio;
  c.mes = mes;
  c.dia = dia;
  c.hora = hora;
  c.minuto = minuto;
  c.segundo = segundo;
  c.milisegundo = milisegundo;
  c.microsegundo = microsegundo;
  c.nanosegundo = nanosegundo;
  return c;
}

EstadoHT EstadoOperacion(EstadoHT a, EstadoHT b) {
  // Null wins over invalid: a null and an invalid operand give null.
  if (a == HT_NULO || b == HT_NULO) return HT_NULO;
  if (a == HT_INVALIDO || b == HT_INVALIDO) return HT_INVALIDO;
  return HT_VALIDO;
}

// The state of a sum or difference of two counts of states a and b, whose
// exact value is v: invalid when v leaves 64 bits. The count is set only when
// the result is valid.
EstadoHT ResultadoOperacion(EstadoHT a, EstadoHT b, __int128 v, int64_t* cuenta) {
  const EstadoHT estado = EstadoOperacion(a, b);
  if (estado != HT_VALIDO) return estado;
  if (!Cabe64(v)) return HT_INVALIDO;
  *cuenta = static_cast<int64_t>(v);
  return HT_VALIDO;
}

// The replacement codes of the sub-second fields in a date's formats.
std::array<CodigoFormato, 6> CodigosFecha(const TIEMPO_HT& c) {
  return {{
      {"%s", c.milisegundo, true},  {"%#s", c.milisegundo, false}, {"%u", c.microsegundo, true},
      {"%#u", c.microsegundo, false}, {"%n", c.nanosegundo, true}, {"%#n", c.nanosegundo, false},
  }};
}

}  // namespace

bool CamposAHighTime(const TIEMPO_HT& c, int64_t* cuenta) {
  // The day and the time fields have no range test, so a large value moves the date on: 31 April
  // counts as 1 May.
  if (c.anio < -29000 || c.anio > 29000 || c.mes < 1 || c.mes > 12) return false;
  // Sub-day fields are taken as unsigned and carried upward.
  uint32_t q = (static_cast<uint32_t>(c.nanosegundo) + 50) / 100;
  // q holds the nanoseconds rounded to the nearest 100: 149 gives 1 tick and 150 gives 2. 950
  // gives 10, which carries as one microsecond and leaves 0 ticks.
  uint32_t us = static_cast<uint32_t>(c.microsegundo) + q / 10;
  q %= 10;
  uint32_t ms = static_cast<uint32_t>(c.milisegundo) + us / 1000;
  us %= 1000;
  uint32_t s = static_cast<uint32_t>(c.segundo) + ms / 1000;
  ms %= 1000;
  uint32_t mi = static_cast<uint32_t>(c.minuto) + s / 60;
  s %= 60;
  uint32_t h = static_cast<uint32_t>(c.hora) + mi / 60;
  mi %= 60;
  const uint32_t dias_extra = h / 24;
  h %= 24;

  const int64_t anio = c.anio;
  const bool bisiesto = anio % 4 == 0 && (anio % 100 != 0 || anio % 400 == 0);
  __int128 dia = static_cast<__int128>(c.dia) + kAcumulados[c.mes - 1] + 365 * anio + anio / 4 - anio / 100 +
                 anio / 400 + dias_extra;
  // The divisions above already count this year's leap day, which January and February come
  // before. Without this step 1 January 2000 would land one day late.
  if (c.mes <= 2 && bisiesto) dia -= 1;
  const __int128 total = ((dia - kDia1601) * 86400 + s + 60 * static_cast<__int128>(mi) +
                          3600 * static_cast<__int128>(h)) *
                             kTicksPorSegundo +
                         (static_cast<__int128>(ms) * 1000 + us) * 10 + q;
  // The year limits alone do not ensure this: 1 January of the year -29000 lies some 30600 years
  // before 1601, about 9.66e18 ticks, which is beyond 64 bits.
  if (!Cabe64(total)) return false;
  // A null cuenta turns the call into a plain check of the fields.
  if (cuenta != nullptr) *cuenta = static_cast<int64_t>(total);
  return true;
}

bool HighTimeACampos(int64_t cuenta, TIEMPO_HT* c) {
  // Dates before 1601 have negative counts and cannot be split, so a CHighTime can be valid while
  // Campos fails.
  if (cuenta < 0 || c == nullptr) return false;
  const int64_t segundos = cuenta / kTicksPorSegundo;
  const int64_t dias = segundos / 86400;
  // Sunday is 1: for count 0 this gives 584753 % 7 + 1 = 2, a Monday.
  c->dia_semana = static_cast<int32_t>((dias + kDia1601 - 1) % 7 + 1);

  // Gregorian split of the absolute day: 400-year cycles, centuries (the
  // first of a cycle has the leap day), four-year cycles, years.
  int64_t n = dias + kDia1601;
  // Day 584754 (1 January 1601) shows the split: 4 cycles leave 366, then century 0, group 0, and
  // (366 - 1) / 365 = 1 year with day 0 left, so the year is 1600 + 1.
  const int64_t ciclos400 = n / 146097;
  n %= 146097;
  // The first century of a cycle has 36525 days and the others 36524; the - 1 takes up the extra
  // day, so days 0 to 36524 give century 0.
  const int64_t siglo = (n - 1) / 36524;
  int64_t anios4;
  int64_t dia4;
  bool bisiesto4 = true;
  if (siglo != 0) {
    n = (n - 1) % 36524;
    // The + 1 makes up for the leap day missing from the first group: days 0 to 1459 are its four
    // years of 365, and day 1460 opens group 1 at day 0.
    anios4 = (n + 1) / 1461;
    if (anios4 != 0) {
      dia4 = (n + 1) % 1461;
    } else {
      bisiesto4 = false;  // the first four years of such a century have no leap day
      dia4 = n;
    }
  } else {
    anios4 = n / 1461;
    dia4 = n % 1461;
  }
  int64_t anio4;
  if (bisiesto4) {
    // The first year has 366 days, so the - 1 keeps day 365 in it.
    anio4 = (dia4 - 1) / 365;
    if (anio4 != 0) dia4 = (dia4 - 1) % 365;
  } else {
    anio4 = dia4 / 365;
    dia4 %= 365;
  }
  // Stored before dia4 is changed below to suit the non-leap month table.
  c->dia_anio = static_cast<int32_t>(dia4 + 1);
  c->anio = static_cast<int32_t>(400 * ciclos400 + 100 * siglo + 4 * anios4 + anio4);

  bool hecho = false;
  if (anio4 == 0 && bisiesto4) {
    if (dia4 == 59) {
      c->mes = 2;
      c->dia = 29;
      hecho = true;
    } else if (dia4 >= 60) {
      --dia4;
    }
  }
  if (!hecho) {
    ++dia4;
    // Dividing by 32 gives a first guess at or before the right month, since months have at most
    // 31 days; the loop then moves forward. Day 60 starts at month 2, is past its end at 59, and
    // becomes 1 March.
    int mes = static_cast<int>(dia4 >> 5) + 1;
    while (dia4 > kFinMes[mes]) ++mes;
    c->mes = mes;
    c->dia = static_cast<int32_t>(dia4 - kFinMes[mes - 1]);
  }

  const int64_t en_dia = segundos - dias * 86400;
  c->hora = static_cast<int32_t>(en_dia / 3600);
  c->minuto = static_cast<int32_t>(en_dia / 60 % 60);
  c->segundo = static_cast<int32_t>(en_dia % 60);
  const int64_t resto = cuenta - segundos * kTicksPorSegundo;
  c->milisegundo = static_cast<int32_t>(resto / 10000);
  c->microsegundo = static_cast<int32_t>(resto / 10 % 1000);
  c->nanosegundo = static_cast<int32_t>(resto % 10 * 100);
  return true;
}

void CamposATm(const TIEMPO_HT& c, std::tm* t) {
  if (t == nullptr) return;
  std::memset(t, 0, sizeof *t);
  t->tm_year = c.anio - 1900;
  t->tm_mon = c.mes - 1;
  t->tm_mday = c.dia;
  t->tm_hour = c.hora;
  t->tm_min = c.minuto;
  t->tm_sec = c.segundo;
  t->tm_wday = c.dia_semana - 1;
  t->tm_yday = c.dia_anio - 1;
  t->tm_isdst = 0;
}

int BuscaDesde(const char* texto, const char* patron, int inicio) {
  if (texto == nullptr || patron == nullptr || inicio < 0) return -1;
  const std::size_t len = std::strlen(texto);
  // inicio may equal the length; a larger one would make strstr read past the terminator.
  if (len < static_cast<std::size_t>(inicio)) return -1;
  const char* p = std::strstr(texto + inicio, patron);
  return p != nullptr ? static_cast<int>(p - texto) : -1;
}

int ReemplazaTodo(char* buffer, int tam, const char* patron, const char* reemplazo) {
  if (buffer == nullptr || patron == nullptr || reemplazo == nullptr || tam <= 0) return 0;
  const int lp = static_cast<int>(std::strlen(patron));
  const int lr = static_cast<int>(std::strlen(reemplazo));
  if (lp == 0) return 0;
  int veces = 0;
  for (int pos = BuscaDesde(buffer, patron, 0); pos >= 0; pos = BuscaDesde(buffer, patron, pos + lp)) ++veces;
  if (veces == 0) return 0;
  // The replacement is all or nothing, so the new length is worked out first, in 64 bits to keep
  // the product from overflowing. "a%sb" with "007" for "%s" grows from 4 to 5 characters, so tam
  // must be 6 or more; otherwise the buffer stays as it was and 0 is returned.
  const int64_t largo = static_cast<int64_t>(std::strlen(buffer)) + static_cast<int64_t>(veces) * (lr - lp);
  if (largo + 1 > tam) return 0;  // the terminator must fit too
  std::string resultado = buffer;
  ReemplazaEnTexto(resultado, patron, reemplazo);
  std::memcpy(buffer, resultado.c_str(), resultado.size() + 1);
  return veces;
}

// ---------------------------------------------------------------------------

CHighTime::CHighTime(int anio, int mes, int dia, int hora, int minuto, int segundo, int milisegundo,
                     int microsegundo, int nanosegundo) {
  PonFechaHora(anio, mes, dia, hora, minuto, segundo, milisegundo, microsegundo, nanosegundo);
}

CHighTime::CHighTime(const FILETIME& ft) {
  *this = ft;
}

CHighTime::CHighTime(const SYSTEMTIME& st) {
  *this = st;
}

CHighTime::CHighTime(int64_t tiempo_c) {
  const std::time_t t = static_cast<std::time_t>(tiempo_c);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) {
    // Month 0 is refused by CamposAHighTime, which makes the object invalid.
    PonDesdeCampos(CamposDe(0, 0, 0, -1, -1, -1, 0, 0, 0));
    return;
  }
  PonDesdeCampos(CamposDe(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, 0, 0, 0));
}

CHighTime& CHighTime::operator=(const FILETIME& ft) {
  SYSTEMTIME st;
  if (!platform::FileTimeToSystemTime(ft, &st)) {
    estado_ = HT_INVALIDO;
    return *this;
  }
  // Goes through the SYSTEMTIME assignment, which keeps milliseconds, so finer ticks of ft are
  // dropped.
  return *this = st;
}

CHighTime& CHighTime::operator=(const SYSTEMTIME& st) {
  PonDesdeCampos(CamposDe(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, 0, 0));
  return *this;
}

CHighTime& CHighTime::AsignaTime64(int64_t tiempo_c) {
  const std::time_t t = static_cast<std::time_t>(tiempo_c);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) {
    estado_ = HT_INVALIDO;
    ASERCION_TEXTO(false, "FALSE");
    return *this;
  }
  PonDesdeCampos(CamposDe(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, 0, 0, 0));
  return *this;
}

CHighTime CHighTime::Ahora() {
  SYSTEMTIME st;
  platform::GetLocalTime(&st);
  return CHighTime(st);
}

bool CHighTime::PonFechaHora(int anio, int mes, int dia, int hora, int minuto, int segundo, int milisegundo,
                             int microsegundo, int nanosegundo) {
  PonDesdeCampos(CamposDe(anio, mes, dia, hora, minuto, segundo, milisegundo, microsegundo, nanosegundo));
  return estado_ == HT_VALIDO;
}

void CHighTime::PonDesdeCampos(const TIEMPO_HT& campos) {
  // When the fields are refused, cuenta_ keeps its earlier value and estado_ alone tells that it
  // no longer applies.
  estado_ = CamposAHighTime(campos, &cuenta_) ? HT_VALIDO : HT_INVALIDO;
}

bool CHighTime::Campos(TIEMPO_HT* campos) const {
  return estado_ == HT_VALIDO && HighTimeACampos(cuenta_, campos);
}

CDuracionHT CHighTime::Resta(const CHighTime& otro) const {
  CDuracionHT d;
  // One operand is widened first, so the subtraction itself runs in 128 bits and cannot overflow.
  d.estado_ = ResultadoOperacion(estado_, otro.estado_, static_cast<__int128>(cuenta_) - otro.cuenta_, &d.cuenta_);
  return d;
}

CHighTime CHighTime::SumaDuracion(const CDuracionHT& d) const {
  CHighTime r;
  r.estado_ = ResultadoOperacion(estado_, d.estado_, static_cast<__int128>(cuenta_) + d.cuenta_, &r.cuenta_);
  return r;
}

CDuracionHT CHighTime::operator-(const CHighTime& otro) const {
  return Resta(otro);
}

CHighTime CHighTime::operator-(const CDuracionHT& d) const {
  CHighTime r;
  // Subtracts directly instead of adding the negated duration, since the lowest 64-bit count has
  // no positive counterpart.
  r.estado_ = ResultadoOperacion(estado_, d.estado_, static_cast<__int128>(cuenta_) - d.cuenta_, &r.cuenta_);
  return r;
}

CHighTime CHighTime::operator+(const CDuracionHT& d) const {
  return SumaDuracion(d);
}

// Each accessor splits the whole count anew and gives -1 for a null or invalid date or one before
// 1601; code that needs several fields can call Campos once.
#define PARTE_HT(nombre, campo)                 \
  int CHighTime::nombre() const {               \
    TIEMPO_HT c;                                \
    return Campos(&c) ? c.campo : -1;           \
  }
PARTE_HT(Anio, anio)
PARTE_HT(Mes, mes)
PARTE_HT(Dia, dia)
PARTE_HT(Hora, hora)
PARTE_HT(Minuto, minuto)
PARTE_HT(Segundo, segundo)
PARTE_HT(Milisegundo, milisegundo)
PARTE_HT(Microsegundo, microsegundo)
PARTE_HT(Nanosegundo, nanosegundo)
PARTE_HT(DiaSemana, dia_semana)
PARTE_HT(DiaAnio, dia_anio)
#undef PARTE_HT

bool CHighTime::ComoSystemTime(SYSTEMTIME* st) const {
  TIEMPO_HT c;
  if (st == nullptr || !Campos(&c)) return false;
  st->wYear = static_cast<uint16_t>(c.anio);
  st->wMonth = static_cast<uint16_t>(c.mes);
  st->wDayOfWeek = static_cast<uint16_t>(c.dia_semana - 1);
  st->wDay = static_cast<uint16_t>(c.dia);
  st->wHour = static_cast<uint16_t>(c.hora);
  st->wMinute = static_cast<uint16_t>(c.minuto);
  st->wSecond = static_cast<uint16_t>(c.segundo);
  st->wMilliseconds = static_cast<uint16_t>(c.milisegundo);
  return true;
}

std::string CHighTime::Formato(const char* formato) const {
  if (estado_ == HT_NULO) return std::string();
  TIEMPO_HT c;
  // Reached by invalid dates and also by valid ones before 1601.
  if (!Campos(&c)) return CargaCadena(IDS_FECHA_HORA_INVALIDA);
  const auto codigos = CodigosFecha(c);
  return FormateaTexto(formato, codigos.data(), static_cast<int>(codigos.size()), c);
}

std::string CHighTime::FormatoRecurso(int id_formato) const {
  std::string formato = CargaCadena(id_formato);
  // Inside the class this name means the member, so the text is read as a date format and not as a
  // printf one.
  return Formato(formato.c_str());
}

char* CHighTime::FormatoBuffer(char* buffer, int tam, const char* formato) const {
  // A null date gives nullptr and leaves the buffer alone, while an invalid one writes a fixed
  // English text.
  if (buffer == nullptr || tam <= 0 || estado_ == HT_NULO || formato == nullptr) return nullptr;
  TIEMPO_HT c;
  if (!Campos(&c)) {
    CopiaAcotada(buffer, tam, "Invalid datetime");
    return buffer;
  }
  const auto codigos = CodigosFecha(c);
  return FormateaBuffer(buffer, tam, formato, codigos.data(), static_cast<int>(codigos.size()), c);
}

void CHighTime::EscribeArchivo(std::vector<uint8_t>& salida) const {
  // Three 32-bit words: the state, then the high and the low half of the count. LeeArchivo reads
  // them in the same order.
  const uint32_t palabras[3] = {static_cast<uint32_t>(estado_), static_cast<uint32_t>(static_cast<uint64_t>(cuenta_) >> 32),
                                static_cast<uint32_t>(static_cast<uint64_t>(cuenta_))};
  for (uint32_t p : palabras) Anade32(&salida, p);
}

bool CHighTime::LeeArchivo(const uint8_t* datos, std::size_t tam, std::size_t* pos) {
  // *pos > tam is tested first because the unsigned subtraction would wrap. With tam 20, a *pos of
  // 8 is accepted and 9 is not; on failure *pos and the object do not change.
  if (datos == nullptr || pos == nullptr || *pos > tam || tam - *pos < 12) return false;
  uint32_t palabras[3];
  for (int k = 0; k < 3; ++k) palabras[k] = Lee32(datos + *pos + 4 * k);
  estado_ = static_cast<EstadoHT>(static_cast<int32_t>(palabras[0]));
  cuenta_ = static_cast<int64_t>(static_cast<uint64_t>(palabras[1]) << 32 | palabras[2]);
  *pos += 12;
  return true;
}

// ---------------------------------------------------------------------------

CDuracionHT::CDuracionHT(int64_t dias, int64_t horas, int64_t minutos, int64_t segundos, int64_t milisegundos,
                         int64_t microsegundos, int64_t nanosegundos) {
  PonDuracion(dias, horas, minutos, segundos, milisegundos, microsegundos, nanosegundos);
}

void CDuracionHT::PonDuracion(int64_t dias, int64_t horas, int64_t minutos, int64_t segundos, int64_t milisegundos,
                              int64_t microsegundos, int64_t nanosegundos) {
  const __int128 ns = nanosegundos;
  // Rounds halves away from zero on both sides: 150 gives 2 and -150 gives -2.
  const __int128 cientos = ns >= 0 ? (ns + 50) / 100 : -((-ns + 50) / 100);
  const __int128 v = (((static_cast<__int128>(dias) * 24 + horas) * 60 + minutos) * 60 + segundos) * kTicksPorSegundo +
                     static_cast<__int128>(milisegundos) * 10000 + static_cast<__int128>(microsegundos) * 10 + cientos;
  if (!Cabe64(v)) {
    estado_ = HT_INVALIDO;
    return;
  }
  cuenta_ = static_cast<int64_t>(v);
  estado_ = HT_VALIDO;
}

CDuracionHT CDuracionHT::Resta(const CHighTime& a, const CHighTime& b) {
  return a.Resta(b);
}

CDuracionHT CDuracionHT::operator+(const CDuracionHT& otro) const {
  CDuracionHT r;
  r.estado_ = ResultadoOperacion(estado_, otro.estado_, static_cast<__int128>(cuenta_) + otro.cuenta_, &r.cuenta_);
  return r;
}

// This and the getters below read the count without looking at the state. Division truncates
// toward zero, so the parts share the count's sign: -1.5 s gives -1 second and -500 milliseconds.
// 90061 s gives 1 day, 1 hour, 1 minute and 1 second, while TotalHoras gives 25.
int64_t CDuracionHT::Dias() const {
  return cuenta_ / kTicksPorDia;
}
int64_t CDuracionHT::Horas() const {
  return (cuenta_ / kTicksPorSegundo - Dias() * 86400) / 3600;
}
int64_t CDuracionHT::Minutos() const {
  return (cuenta_ / kTicksPorSegundo - TotalHoras() * 3600) / 60;
}
int64_t CDuracionHT::Segundos() const {
  return cuenta_ / kTicksPorSegundo % 60;
}
int64_t CDuracionHT::Milisegundos() const {
  return cuenta_ % kTicksPorSegundo / 10000;
}
int64_t CDuracionHT::Microsegundos() const {
  return cuenta_ % 10000 / 10;
}
int64_t CDuracionHT::Nanosegundos() const {
  return cuenta_ % 10 * 100;
}
int64_t CDuracionHT::TotalDias() const {
  return Dias();
}
int64_t CDuracionHT::TotalHoras() const {
  return cuenta_ / (3600 * kTicksPorSegundo);
}
int64_t CDuracionHT::TotalMinutos() const {
  return cuenta_ / 600000000;
}
int64_t CDuracionHT::TotalSegundos() const {
  return cuenta_ / kTicksPorSegundo;
}
int64_t CDuracionHT::TotalMilisegundos() const {
  return cuenta_ / 10000;
}
int64_t CDuracionHT::TotalMicrosegundos() const {
  return cuenta_ / 10;
}
int64_t CDuracionHT::TotalNanosegundos() const {
  const __int128 v = static_cast<__int128>(cuenta_) * 100;
  // Nanoseconds in 64 bits cover about 292 years; longer durations are held at the limit instead
  // of wrapping.
  if (v > kMax64) return std::numeric_limits<int64_t>::max();
  if (v < kMin64) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

namespace {

// The magnitude of a duration split as a time of day, with the year counted
// from 1601; false when it cannot be split.
bool CamposDuracion(int64_t cuenta, TIEMPO_HT* c) {
  // The lowest count cannot be negated in 64 bits, so such a duration is shown as invalid although
  // its state is valid.
  if (cuenta == std::numeric_limits<int64_t>::min()) return false;
  if (!HighTimeACampos(cuenta < 0 ? -cuenta : cuenta, c)) return false;
  // A duration of 36 hours is split as 2 January 1601 at 12:00, so its year becomes 0. Month and
  // day still count from 1, and the number of whole days comes from %D.
  c->anio -= 1601;
  return true;
}

// Its callers pass remainders of at most 999, so the negation cannot overflow.
int64_t Positivo(int64_t v) {
  return v < 0 ? -v : v;
}

// The replacement codes of a duration's formats: its days and the magnitude
// of its sub-second fields.
std::array<CodigoFormato, 8> CodigosDuracion(const CDuracionHT& d) {
  return {{
      {"%D", d.Dias(), false},
      {"%#D", d.Dias(), false},
      {"%s", Positivo(d.Milisegundos()), true},
      {"%#s", Positivo(d.Milisegundos()), false},
      {"%u", Positivo(d.Microsegundos()), true},
      {"%#u", Positivo(d.Microsegundos()), false},
      {"%n", Positivo(d.Nanosegundos()), true},
      {"%#n", Positivo(d.Nanosegundos()), false},
  }};
}

}  // namespace

std::string CDuracionHT::Formato(const char* formato) const {
  if (estado_ == HT_NULO) return std::string();
  TIEMPO_HT c;
  if (estado_ != HT_VALIDO || !CamposDuracion(cuenta_, &c)) return CargaCadena(IDS_DURACION_INVALIDA);
  const auto codigos = CodigosDuracion(*this);
  return FormateaTexto(formato, codigos.data(), static_cast<int>(codigos.size()), c);
}

std::string CDuracionHT::FormatoRecurso(int id_formato) const {
  std::string formato = CargaCadena(id_formato);
  return Formato(formato.c_str());
}

char* CDuracionHT::FormatoBuffer(char* buffer, int tam, const char* formato) const {
  if (buffer == nullptr || tam <= 0 || estado_ == HT_NULO || formato == nullptr) return nullptr;
  TIEMPO_HT c;
  if (estado_ != HT_VALIDO || !CamposDuracion(cuenta_, &c)) {
    CopiaAcotada(buffer, tam, "Invalid datetime");
    return buffer;
  }
  const auto codigos = CodigosDuracion(*this);
  return FormateaBuffer(buffer, tam, formato, codigos.data(), static_cast<int>(codigos.size()), c);
}
