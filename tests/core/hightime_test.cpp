/*
 * Checks a date-time and a duration that both hold a signed 64-bit count of 100 ns ticks, the
 * date-time counting from 1 January 1601. A status travels with the count: valid, invalid or null,
 * and it decides what accessors, formatting and arithmetic give back. The tests first build values
 * from fields and split them again, then format them, then add and subtract. The last ones convert
 * to and from system structures, C library times and a byte archive.
 */
#include "core/hightime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "platform/string_table.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// The fixture supplies host(), whose boxes() record lets a test see which message boxes were
// raised.
class HighTime : public prueba::PruebaConEntorno {};

// The fields follow the argument order of PonFechaHora, so a row can be passed on as it stands.
struct Fecha {
  int anio, mes, dia, hora, minuto, segundo, mili, micro, nano;
};

// Milliseconds, microseconds and nanoseconds take three digits each, so the fraction reads as nine
// digits: 45, 678 and 900 give 045678900.
std::string Texto(const CHighTime& t) {
  return t.Formato("%Y-%m-%d %H:%M:%S.%s%u%n");
}

TEST_F(HighTime, EpochIsCountZeroAndAMonday) {
  CHighTime t;
  ASSERT_TRUE(t.PonFechaHora(1601, 1, 1, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(t.Cuenta(), 0);
  // Weekdays run from 1 for Sunday to 7 for Saturday, so Monday is 2.
  EXPECT_EQ(t.DiaSemana(), 2);
  EXPECT_EQ(t.DiaAnio(), 1);
  EXPECT_EQ(CHighTime().DiaSemana(), 2);  // a default date-time is the epoch, valid
  // The FILETIME of the Unix epoch.
  EXPECT_EQ(CHighTime(1970, 1, 1, 0, 0, 0).Cuenta(), 116444736000000000LL);
}

TEST_F(HighTime, FieldsSplitBackWithWeekdayAndDayOfYear) {
  struct Caso {
    Fecha f;
    int dia_semana;
    int dia_anio;
  };
  // The rows sit around leap-year rules: 2000 and 2400 have a 29 February, 1700, 1900 and 2100 do
  // not. For 15 March 2024 the day of the year is 31 + 29 + 15 = 75. Year 29000 shares its
  // calendar with 2600 because the Gregorian calendar repeats every 400 years, a whole number of
  // weeks. Nanoseconds are multiples of 100, as a tick cannot hold less.
  const Caso casos[] = {
      {{2024, 3, 15, 10, 30, 10, 0, 0, 0}, 6, 75},     // a Friday
      {{2000, 1, 1, 0, 0, 0, 0, 0, 0}, 7, 1},          // a Saturday
      {{2000, 2, 29, 23, 59, 59, 999, 999, 900}, 3, 60},
      {{1900, 3, 1, 0, 0, 0, 0, 0, 0}, 5, 60},         // 1900 has no 29 February
      {{2100, 2, 28, 12, 0, 0, 0, 0, 0}, 1, 59},
      {{2400, 12, 31, 0, 0, 0, 0, 0, 0}, 1, 366},
      {{1601, 12, 31, 1, 2, 3, 4, 5, 600}, 2, 365},
      {{1700, 3, 1, 0, 0, 0, 0, 0, 0}, 2, 60},
      {{29000, 12, 31, 23, 59, 59, 999, 999, 900}, 4, 365},  // as 2600-12-31
  };
  for (const Caso& c : casos) {
    const Fecha& f = c.f;
    CHighTime t(f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo, f.mili, f.micro, f.nano);
    // The trace names the failing row as a number such as 20240315.
    SCOPED_TRACE(f.anio * 10000 + f.mes * 100 + f.dia);
    ASSERT_EQ(t.Estado(), HT_VALIDO);
    EXPECT_EQ(t.Anio(), f.anio);
    EXPECT_EQ(t.Mes(), f.mes);
    EXPECT_EQ(t.Dia(), f.dia);
    EXPECT_EQ(t.Hora(), f.hora);
    EXPECT_EQ(t.Minuto(), f.minuto);
    EXPECT_EQ(t.Segundo(), f.segundo);
    EXPECT_EQ(t.Milisegundo(), f.mili);
    EXPECT_EQ(t.Microsegundo(), f.micro);
    EXPECT_EQ(t.Nanosegundo(), f.nano);
    EXPECT_EQ(t.DiaSemana(), c.dia_semana);
    EXPECT_EQ(t.DiaAnio(), c.dia_anio);
  }
}

TEST_F(HighTime, DayMayTakeAnyValueButMonthAndYearAreChecked) {
  // February 2023 has 28 days, so day 30 runs two days into March. Day 0 below is likewise the day
  // before the 1st.
  CHighTime t(2023, 2, 30, 0, 0, 0);
  ASSERT_EQ(t.Estado(), HT_VALIDO);
  EXPECT_EQ(Texto(t), "2023-03-02 00:00:00.000000000");
  EXPECT_EQ(Texto(CHighTime(2024, 1, 0, 0, 0, 0)), "2023-12-31 00:00:00.000000000");

  // These lie just outside the limits: months run from 1 to 12, and year 29000 is accepted in the
  // table above while 29001 is not.
  const Fecha invalidas[] = {
      {2023, 13, 1, 0, 0, 0, 0, 0, 0},
      {2023, 0, 1, 0, 0, 0, 0, 0, 0},
      {29001, 1, 1, 0, 0, 0, 0, 0, 0},
      {-29001, 1, 1, 0, 0, 0, 0, 0, 0},
  };
  for (const Fecha& f : invalidas) {
    CHighTime x;
    EXPECT_FALSE(x.PonFechaHora(f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo, 0, 0, 0));
    EXPECT_EQ(x.Estado(), HT_INVALIDO);
    // Accessors return -1 when there is no valid date to split, so callers must not take the
    // result as a field.
    EXPECT_EQ(x.Anio(), -1);
    EXPECT_EQ(x.Formato("%Y"), "Invalid DateTime");
  }
}

TEST_F(HighTime, SubDayFieldsCarryUpward) {
  // Nanoseconds round to the nearest tick: 950 becomes 1000, which carries through every field
  // into the new year. 949 stays at 900.
  EXPECT_EQ(Texto(CHighTime(2024, 12, 31, 23, 59, 59, 999, 999, 950)), "2025-01-01 00:00:00.000000000");
  EXPECT_EQ(Texto(CHighTime(2024, 1, 1, 0, 0, 0, 0, 0, 949)), "2024-01-01 00:00:00.000000900");
  EXPECT_EQ(Texto(CHighTime(2024, 1, 1, 0, 0, 0, 0, 0, 950)), "2024-01-01 00:00:00.000001000");
  // 25 h 61 min is 26:01, which is 02:01 on the next day.
  EXPECT_EQ(Texto(CHighTime(2024, 1, 1, 25, 61, 0, 0, 0, 0)), "2024-01-02 02:01:00.000000000");
}

TEST_F(HighTime, CountThatWouldOverflowIsInvalidNotWrapped) {
  CHighTime t;
  // About 2.1e9 days at 8.64e11 ticks each is near 1.9e21, far above the int64_t limit of about
  // 9.2e18.
  EXPECT_FALSE(t.PonFechaHora(29000, 12, std::numeric_limits<int>::max(), 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(t.Estado(), HT_INVALIDO);
}

TEST_F(HighTime, DatesBeforeTheEpochAreValidButCannotBeSplit) {
  // One second before the epoch gives a negative count. The status stays valid, so a caller that
  // checks only the status can still get -1 from the accessors.
  CHighTime t(1600, 12, 31, 23, 59, 59);
  EXPECT_EQ(t.Estado(), HT_VALIDO);
  EXPECT_LT(t.Cuenta(), 0);
  EXPECT_EQ(t.Anio(), -1);
  EXPECT_EQ(t.Formato("%Y"), "Invalid DateTime");
}

TEST_F(HighTime, FormatsMillisecondsMicrosecondsAndNanoseconds) {
  CHighTime t(2024, 5, 6, 10, 20, 30, 45, 678, 900);
  EXPECT_EQ(t.Formato("%H:%M:%S.%s"), "10:20:30.045");
  EXPECT_EQ(t.Formato("%H:%M:%S.%#s"), "10:20:30.45");
  // "#" drops the leading zeros: 45 ms is "045" with %s and "45" with %#s.
  EXPECT_EQ(t.Formato("%s|%#s|%u|%#u|%n|%#n"), "045|45|678|678|900|900");
  EXPECT_EQ(CHighTime(2024, 5, 6, 0, 0, 0, 5, 7, 0).Formato("%u %#u %n %#n"), "007 7 000 0");
  EXPECT_EQ(t.Formato("%d/%m/%Y %a"), "06/05/2024 Mon");

  CHighTime nulo = t;
  nulo.PonEstado(HT_NULO);
  // A null value formats as empty text, while an invalid one gives a message.
  EXPECT_EQ(nulo.Formato("%H"), "");
}

TEST_F(HighTime, FormatFromTheStringTable) {
  platform::SetStringResource(9101, "%d.%m.%Y %H:%M:%S,%s");
  EXPECT_EQ(CHighTime(2024, 3, 15, 10, 30, 10, 7).FormatoRecurso(9101), "15.03.2024 10:30:10,007");
  platform::RemoveStringResource(9101);  // the string table is the whole process's
}

TEST_F(HighTime, BufferFormatStaysInsideTheBuffer) {
  CHighTime t(2024, 5, 6, 10, 20, 30, 45);
  char buf[32];
  EXPECT_EQ(t.FormatoBuffer(buf, sizeof buf, "%H:%M:%S.%s"), buf);
  EXPECT_STREQ(buf, "10:20:30.045");

  // A small buffer takes as much of the format as fits; nothing is written
  // past its end.
  char pequeno[8];
  std::memset(pequeno, 'x', sizeof pequeno);
  // With size 6 there is room for five characters of the format, "%H:%M", whose result "10:20" and
  // its terminator fill the buffer exactly.
  EXPECT_EQ(t.FormatoBuffer(pequeno, 6, "%H:%M:%S.%s"), pequeno);
  EXPECT_STREQ(pequeno, "10:20");
  // The 'x' just past the stated size shows that nothing was written there, although the array
  // itself is longer.
  EXPECT_EQ(pequeno[6], 'x');
  std::memset(pequeno, 'x', sizeof pequeno);
  t.FormatoBuffer(pequeno, 4, "%Y");
  EXPECT_STREQ(pequeno, "");  // "2024" and its terminator need 5 bytes
  EXPECT_EQ(pequeno[4], 'x');

  CHighTime invalido(2024, 13, 1, 0, 0, 0);
  // The buffer version spells its message "Invalid datetime", unlike the "Invalid DateTime" of
  // Formato; callers comparing text must keep them apart.
  EXPECT_STREQ(invalido.FormatoBuffer(buf, sizeof buf, "%H"), "Invalid datetime");
  std::memset(pequeno, 'x', sizeof pequeno);
  EXPECT_STREQ(invalido.FormatoBuffer(pequeno, 5, "%H"), "Inva");
  EXPECT_EQ(pequeno[5], 'x');

  CHighTime nulo;
  nulo.PonEstado(HT_NULO);
  // nullptr means there is nothing to show, whether from a null value, a missing buffer or a size
  // of 0.
  EXPECT_EQ(nulo.FormatoBuffer(buf, sizeof buf, "%H"), nullptr);
  EXPECT_EQ(t.FormatoBuffer(nullptr, 10, "%H"), nullptr);
  EXPECT_EQ(t.FormatoBuffer(buf, 0, "%H"), nullptr);
}

TEST_F(HighTime, DifferenceOfOneAndAHalfSeconds) {
  CHighTime a(2024, 3, 15, 10, 30, 10, 0);
  CHighTime b(2024, 3, 15, 10, 30, 11, 500);
  // The later date goes on the left: 11.500 s minus 10.000 s is 1500 ms, split into 1 s and 500
  // ms.
  CDuracionHT d = b - a;
  ASSERT_EQ(d.Estado(), HT_VALIDO);
  EXPECT_EQ(d.TotalMilisegundos(), 1500);
  EXPECT_EQ(d.Segundos(), 1);
  EXPECT_EQ(d.Milisegundos(), 500);
  EXPECT_EQ(CDuracionHT::Resta(b, a).Cuenta(), d.Cuenta());

  CDuracionHT n = a - b;  // parts of a negative duration are negative
  EXPECT_EQ(n.Segundos(), -1);
  EXPECT_EQ(n.Milisegundos(), -500);
  EXPECT_EQ(n.TotalMicrosegundos(), -1500000);
}

TEST_F(HighTime, SumsAndDifferencesFollowTheStatusRule) {
  CHighTime valido(2024, 1, 1, 0, 0, 0);
  CHighTime invalido(2024, 13, 1, 0, 0, 0);
  CHighTime nulo;
  nulo.PonEstado(HT_NULO);
  CDuracionHT uno(0, 0, 0, 1);
  CDuracionHT dnulo;
  dnulo.PonEstado(HT_NULO);
  CDuracionHT dinvalido;
  dinvalido.PonEstado(HT_INVALIDO);

  // Null wins over invalid, and invalid over valid, whichever side the operand is on.
  EXPECT_EQ((nulo - invalido).Estado(), HT_NULO);
  EXPECT_EQ((invalido - nulo).Estado(), HT_NULO);
  EXPECT_EQ((invalido - valido).Estado(), HT_INVALIDO);
  EXPECT_EQ(invalido.SumaDuracion(dnulo).Estado(), HT_NULO);
  EXPECT_EQ(valido.SumaDuracion(dinvalido).Estado(), HT_INVALIDO);
  EXPECT_EQ((dinvalido + dnulo).Estado(), HT_NULO);
  EXPECT_EQ((nulo - uno).Estado(), HT_NULO);

  EXPECT_EQ(Texto(valido + uno), "2024-01-01 00:00:01.000000000");
  EXPECT_EQ(Texto(valido - uno), "2023-12-31 23:59:59.000000000");
  EXPECT_EQ((uno + uno).TotalSegundos(), 2);
}

TEST_F(HighTime, ArithmeticThatWouldOverflowIsInvalid) {
  CHighTime lejano(29000, 12, 31, 0, 0, 0);
  CDuracionHT enorme;
  // Ten million days is 8.64e18 ticks, which still fits. The far date alone is about 8.65e18, so
  // only the sum passes the limit.
  enorme.PonDuracion(10000000, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(enorme.Estado(), HT_VALIDO);
  EXPECT_EQ((lejano + enorme).Estado(), HT_INVALIDO);
  CDuracionHT fuera;
  fuera.PonDuracion(std::numeric_limits<int64_t>::max(), 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(fuera.Estado(), HT_INVALIDO);
}

TEST_F(HighTime, DurationFromPartsRoundsNanosecondsHalfAwayFromZero) {
  struct Caso {
    int64_t dias, horas, minutos, segundos, ms, us, ns;
    int64_t ticks;
  };
  // Half a tick rounds away from zero, so 50 ns gives 1 and -50 gives -1, while 49 on either side
  // gives 0. Parts may mix signs and exceed their usual range: 25 h less 61 min is 23 h 59 min.
  const Caso casos[] = {
      {0, 0, 0, 0, 0, 0, -50, -1},
      {0, 0, 0, 0, 0, 0, 49, 0},
      {0, 0, 0, 0, 0, 0, 50, 1},
      {0, 0, 0, 0, 0, 0, -49, 0},
      {1, 2, 3, 4, 5, 6, 700, 937840050067},
      {0, 25, -61, 0, 0, 0, 0, 23 * 36000000000LL + 59 * 600000000LL},
  };
  for (const Caso& c : casos) {
    CDuracionHT d;
    d.PonDuracion(c.dias, c.horas, c.minutos, c.segundos, c.ms, c.us, c.ns);
    EXPECT_EQ(d.Estado(), HT_VALIDO);
    EXPECT_EQ(d.Cuenta(), c.ticks) << c.ns;
  }
}

TEST_F(HighTime, DurationPartsAndTotals) {
  CDuracionHT d(1, 2, 3, 4, 5, 6, 700);
  EXPECT_EQ(d.Dias(), 1);
  EXPECT_EQ(d.Horas(), 2);
  EXPECT_EQ(d.Minutos(), 3);
  EXPECT_EQ(d.Segundos(), 4);
  EXPECT_EQ(d.Milisegundos(), 5);
  EXPECT_EQ(d.Microsegundos(), 6);
  EXPECT_EQ(d.Nanosegundos(), 700);
  // Totals express the whole duration in one unit and drop the remainder, unlike the parts above:
  // 1 day and 2 h is 26 total hours.
  EXPECT_EQ(d.TotalDias(), 1);
  EXPECT_EQ(d.TotalHoras(), 26);
  EXPECT_EQ(d.TotalMinutos(), 26 * 60 + 3);
  EXPECT_EQ(d.TotalSegundos(), (26 * 60 + 3) * 60 + 4);
  EXPECT_EQ(d.TotalMilisegundos(), ((26 * 60 + 3) * 60 + 4) * 1000LL + 5);
  EXPECT_EQ(d.TotalNanosegundos(), d.Cuenta() * 100);
  CDuracionHT largo(200000, 0, 0, 0);
  // 200000 days is 1.728e17 ticks, or 1.728e19 ns, too large for int64_t. The total stops at the
  // maximum instead of wrapping.
  EXPECT_EQ(largo.TotalNanosegundos(), std::numeric_limits<int64_t>::max());
}

TEST_F(HighTime, DurationFormats) {
  CDuracionHT d(1, 2, 3, 4, 5, 6, 700);
  EXPECT_EQ(d.Formato("%D %H:%M:%S.%s%u%n"), "1 02:03:04.005006700");
  EXPECT_EQ(d.Formato("%#D|%#s|%#u|%#n"), "1|5|6|700");
  // A negative duration shows its magnitude; its days keep the sign.
  CDuracionHT n(-2, 0, 0, -1, -600);
  EXPECT_EQ(n.Formato("%D %H:%M:%S.%s"), "-2 00:00:01.600");

  char buf[32];
  // Without %D the day is left out; the hours are not raised to 26.
  EXPECT_STREQ(d.FormatoBuffer(buf, sizeof buf, "%H:%M:%S"), "02:03:04");
  EXPECT_EQ(d.FormatoBuffer(buf, sizeof buf, nullptr), nullptr);

  CDuracionHT invalida;
  invalida.PonEstado(HT_INVALIDO);
  EXPECT_EQ(invalida.Formato("%H"), "Invalid DateTimeSpan");
  EXPECT_STREQ(invalida.FormatoBuffer(buf, sizeof buf, "%H"), "Invalid datetime");
  CDuracionHT nula;
  nula.PonEstado(HT_NULO);
  EXPECT_EQ(nula.Formato("%H"), "");
  EXPECT_EQ(nula.FormatoBuffer(buf, sizeof buf, "%H"), nullptr);
}

TEST_F(HighTime, SearchAndReplaceInPlace) {
  // Matches stand at positions 1 and 4. The start position is included in the search, and a start
  // at or beyond the end of the text gives -1.
  EXPECT_EQ(BuscaDesde("a%sb%s", "%s", 0), 1);
  EXPECT_EQ(BuscaDesde("a%sb%s", "%s", 2), 4);
  EXPECT_EQ(BuscaDesde("a%sb%s", "%s", 5), -1);
  EXPECT_EQ(BuscaDesde("abc", "c", 3), -1);
  EXPECT_EQ(BuscaDesde("abc", "c", 4), -1);

  char buf[12] = "a%sb%s";
  // The result is the number of replacements made, not a length.
  EXPECT_EQ(ReemplazaTodo(buf, sizeof buf, "%s", "123"), 2);
  EXPECT_STREQ(buf, "a123b123");

  // Regression: a result that fills the buffer leaves no room for the
  // terminator and must be refused, not written one byte past the end.
  char justo[9] = "a%sb%s";
  // "a123b123" has 8 characters and needs 9 bytes. With 8 allowed, the call returns 0 and leaves
  // the text whole, with no partial replacement.
  EXPECT_EQ(ReemplazaTodo(justo, 8, "%s", "123"), 0);
  EXPECT_STREQ(justo, "a%sb%s");
  EXPECT_EQ(ReemplazaTodo(justo, 9, "%s", "123"), 2);
  EXPECT_STREQ(justo, "a123b123");

  char sin[8] = "abc";
  // An empty search text would match everywhere, so it counts as no replacement.
  EXPECT_EQ(ReemplazaTodo(sin, sizeof sin, "", "x"), 0);
  EXPECT_EQ(ReemplazaTodo(sin, sizeof sin, "z", "x"), 0);
  EXPECT_STREQ(sin, "abc");
}

TEST_F(HighTime, SystemTimeAndFileTime) {
  // The third field is the weekday, given here as 0 although the date is a Friday. It has no
  // effect on the date, and converting back yields the right value.
  SYSTEMTIME st{2024, 3, 0, 15, 10, 30, 10, 250};
  CHighTime t(st);
  EXPECT_EQ(Texto(t), "2024-03-15 10:30:10.250000000");
  SYSTEMTIME vuelta{};
  ASSERT_TRUE(t.ComoSystemTime(&vuelta));
  EXPECT_EQ(vuelta.wDayOfWeek, 5);  // Friday, 0 = Sunday
  EXPECT_EQ(vuelta.wMilliseconds, 250);
  EXPECT_FALSE(CHighTime(2024, 13, 1, 0, 0, 0).ComoSystemTime(&vuelta));

  // A FILETIME keeps the milliseconds only.
  CHighTime fino(2024, 3, 15, 10, 30, 10, 250, 678, 900);
  const uint64_t c = static_cast<uint64_t>(fino.Cuenta());
  // The low 32 bits of the count come first, then the high 32.
  FILETIME ft{static_cast<uint32_t>(c), static_cast<uint32_t>(c >> 32)};
  EXPECT_EQ(Texto(CHighTime(ft)), "2024-03-15 10:30:10.250000000");
  // With the top bit set, the 64-bit value would be negative as a signed count, so it is refused.
  FILETIME alto{0, 0x80000000u};
  EXPECT_EQ(CHighTime(alto).Estado(), HT_INVALIDO);
}

TEST_F(HighTime, CTimeIsTakenAsLocalTime) {
  // With the zone fixed at UTC, local time equals UTC and the expected texts do not depend on the
  // machine.
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(Texto(CHighTime(int64_t{1710498610})), "2024-03-15 10:30:10.000000000");
  CHighTime t;
  t.AsignaTime64(0);
  EXPECT_EQ(Texto(t), "1970-01-01 00:00:00.000000000");
  EXPECT_TRUE(host().boxes().empty());

  // A time the C library cannot convert: invalid, and reported by the setter.
  const int64_t imposible = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(CHighTime(imposible).Estado(), HT_INVALIDO);
  t.AsignaTime64(imposible);
  EXPECT_EQ(t.Estado(), HT_INVALIDO);
  // One box for the two failed conversions: the constructor stays silent and only the setter
  // reports.
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("Aserción fallida: FALSE"), std::string::npos);
}

TEST_F(HighTime, NowIsValid) {
  CHighTime ahora = CHighTime::Ahora();
  EXPECT_EQ(ahora.Estado(), HT_VALIDO);
  EXPECT_GE(ahora.Anio(), 2024);
  // The current time is taken to the millisecond, so the finer fields are zero.
  EXPECT_EQ(ahora.Microsegundo(), 0);
}

TEST_F(HighTime, ArchiveHoldsStatusAndBothHalvesOfTheCount) {
  CHighTime t(2024, 3, 15, 10, 30, 10, 1, 2, 300);
  std::vector<uint8_t> archivo;
  t.EscribeArchivo(archivo);
  const uint64_t c = static_cast<uint64_t>(t.Cuenta());
  // The archive is 12 bytes: four for the status, where valid is 0, then the high half of the
  // count, then the low half. Each half is stored with its least significant byte first, so the
  // count as a whole is not plain little-endian.
  uint8_t esperado[12] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) esperado[4 + i] = static_cast<uint8_t>(c >> (32 + 8 * i));
  for (int i = 0; i < 4; ++i) esperado[8 + i] = static_cast<uint8_t>(c >> (8 * i));
  EXPECT_EQ(prueba::Hex(archivo), prueba::Hex(esperado, 12));

  CHighTime leido;
  std::size_t pos = 0;
  ASSERT_TRUE(leido.LeeArchivo(archivo.data(), archivo.size(), &pos));
  // A successful read moves the position past the 12 bytes, ready for the next item.
  EXPECT_EQ(pos, 12u);
  EXPECT_EQ(leido.Cuenta(), t.Cuenta());
  EXPECT_EQ(leido.Estado(), HT_VALIDO);

  // Truncated archive: nothing read, nothing changed.
  CHighTime intacto(2000, 1, 1, 0, 0, 0);
  pos = 0;
  EXPECT_FALSE(intacto.LeeArchivo(archivo.data(), 11, &pos));
  EXPECT_EQ(pos, 0u);
  EXPECT_EQ(intacto.Anio(), 2000);
  // A start beyond the end must be refused outright: 12 - 13 in std::size_t wraps to a huge
  // remaining size.
  pos = 13;
  EXPECT_FALSE(intacto.LeeArchivo(archivo.data(), archivo.size(), &pos));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
