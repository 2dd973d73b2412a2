/*
 * Exercises the date code of the model layer: decoding seven-byte time tags, converting between
 * the compact FECHA_HORA and the wider FECHA_HORA_REG, storing both as bytes, printing them, and
 * ordering dates, numbers, texts and remote descriptions. Decoding accepts impossible dates; the
 * conversion to a record date then marks them as badly formatted, and the printing and sorting
 * functions act on that mark. Tests build their inputs with Reg and Fh and compare whole dates
 * through Texto, so one string covers the fields and the flags together. Tables of cases carry the
 * boundary values, and the fixture fixes the time zone before each test.
 */
#include "model/fechas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/formato.h"
#include "model/tipos.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

class Fechas : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // The base set-up runs first, then TZ is overwritten and tzset makes the C library reread it.
    // Without both calls, a local-time conversion would depend on the zone of the machine running
    // the tests.
    setenv("TZ", "UTC0", 1);
    tzset();
  }
};

// Flags print in hexadecimal without padding, so f=118 means 0x100, 0x10 and 0x8 together.
std::string Texto(const FECHA_HORA& f) {
  return Formato("%04u-%02u-%02u %02u:%02u:%02u.%03u f=%x", f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo,
                 f.milisegundos, f.flags);
}

// The year and milliseconds stay int, so a record can hold -1 in either. The other fields narrow
// to a byte without a range check, which lets tests build dates such as day 32.
FECHA_HORA_REG Reg(int anio, int mes, int dia, int hora, int minuto, int segundo, int ms, uint32_t flags = 0) {
  FECHA_HORA_REG r{};
  r.anio = anio;
  r.mes = static_cast<uint8_t>(mes);
  r.dia = static_cast<uint8_t>(dia);
  r.hora = static_cast<uint8_t>(hora);
  r.minuto = static_cast<uint8_t>(minuto);
  r.segundo = static_cast<uint8_t>(segundo);
  r.milisegundos = ms;
  r.flags = flags;
  return r;
}

// Nothing is validated here, so month 13 or 1000 ms reach the code under test unchanged. The year
// and milliseconds narrow to 16 unsigned bits, so this form cannot hold negatives.
FECHA_HORA Fh(int anio, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0, int ms = 0, uint32_t flags = 0) {
  FECHA_HORA f{};
  f.anio = static_cast<uint16_t>(anio);
  f.mes = static_cast<uint8_t>(mes);
  f.dia = static_cast<uint8_t>(dia);
  f.hora = static_cast<uint8_t>(hora);
  f.minuto = static_cast<uint8_t>(minuto);
  f.segundo = static_cast<uint8_t>(segundo);
  f.milisegundos = static_cast<uint16_t>(ms);
  f.flags = flags;
  return f;
}

TEST_F(Fechas, TimeTagsDecodeWithoutValidation) {
  struct Caso {
    const char* etiqueta;
    uint32_t flags_antes;
    const char* esperado;
  };
  // The first two bytes are milliseconds within the minute, low byte first: 10 27 is 0x2710 =
  // 10000, giving second 10 and 0 ms. The next byte holds the minute plus IV in bit 7 and RES1 in
  // bit 6; then come the hour with SU in bit 7, the day in the low five bits, the month, and the
  // year counted from 2000, so 0x18 gives 2024.
  const Caso casos[] = {
      {"10 27 1E 8A 0F 03 18", 0, "2024-03-15 10:30:10.000 f=4"},         // summer time, valid
      {"10 27 9E 0A 0F 03 18", 0, "2024-03-15 10:30:10.000 f=2"},         // IV only sets its bit
      {"10 27 5E 0A EF 03 18", 0, "2024-03-15 10:30:10.000 f=1"},         // RES1; day of week dropped
      {"FF FF 3D 00 00 00 00", 0, "2000-00-00 00:61:65.535 f=0"},         // month 0, minute 61, 65535 ms
      {"E7 03 3B 97 1F 0C FF", 0, "2127-12-31 23:59:00.999 f=4"},         // top bits of each field dropped
      {"00 00 00 00 01 01 00", FH_BIT3 | FH_BIT4 | FH_IV | 0x100, "2000-01-01 00:00:00.000 f=118"},  // others kept
  };
  for (const Caso& c : casos) {
    FECHA_HORA f{};
    // Earlier flags are loaded first to show which ones decoding replaces: the last case loses IV
    // because its tag has that bit clear, while bits 3, 4 and 0x100 survive.
    f.flags = c.flags_antes;
    const auto bytes = prueba::Bytes(c.etiqueta);
    ASSERT_TRUE(FechaBinariaAFecha(&f, bytes.data(), bytes.size()));
    EXPECT_EQ(Texto(f), c.esperado) << c.etiqueta;
  }
}

TEST_F(Fechas, TruncatedTimeTagIsRefusedAndLongerInputReadsSevenBytes) {
  // Distinct starting values make a partial write visible: both refusals below must leave every
  // field as it was.
  FECHA_HORA f = Fh(1999, 1, 2, 3, 4, 5, 6, 0);
  const auto corta = prueba::Bytes("10 27 1E 8A 0F 03");
  EXPECT_FALSE(FechaBinariaAFecha(&f, corta.data(), corta.size()));
  EXPECT_FALSE(FechaBinariaAFecha(&f, nullptr, 7));
  EXPECT_EQ(Texto(f), "1999-01-02 03:04:05.006 f=0");
  const auto larga = prueba::Bytes("10 27 1E 8A 0F 03 18 FF FF FF");
  ASSERT_TRUE(FechaBinariaAFecha(&f, larga.data(), larga.size()));
  EXPECT_EQ(Texto(f), "2024-03-15 10:30:10.000 f=4");
}

TEST_F(Fechas, DateRecordsAreReadAndWrittenByteByByte) {
  const FECHA_HORA f = Fh(2024, 3, 15, 10, 30, 10, 250, FH_SU);
  // The buffer starts uninitialised, so the zeros expected in the padding (byte 7 and bytes 10 to
  // 11) must come from the writer itself.
  uint8_t b16[TAM_FECHA_HORA];
  EscribeFechaHora(f, b16);
  EXPECT_EQ(prueba::Hex(b16, sizeof b16), "e8 07 03 0f 0a 1e 0a 00 fa 00 00 00 04 00 00 00");
  FECHA_HORA leida{};
  ASSERT_TRUE(LeeFechaHora(b16, sizeof b16, &leida));
  EXPECT_EQ(Texto(leida), Texto(f));
  EXPECT_FALSE(LeeFechaHora(b16, sizeof b16 - 1, &leida));

  const FECHA_HORA_REG r = Reg(2024, 3, 15, 10, 30, 10, 250, FHR_FORMATO_MALO | FH_SU);
  uint8_t b20[TAM_FECHA_HORA_REG];
  EscribeFechaHoraReg(r, b20);
  // The year and milliseconds take four bytes each here, low byte first, with three padding bytes
  // after the seconds. The final 14 is FHR_FORMATO_MALO (0x10) plus FH_SU (0x4).
  EXPECT_EQ(prueba::Hex(b20, sizeof b20), "e8 07 00 00 03 0f 0a 1e 0a 00 00 00 fa 00 00 00 14 00 00 00");
  FECHA_HORA_REG leido{};
  ASSERT_TRUE(LeeFechaHoraReg(b20, sizeof b20, &leido));
  EXPECT_EQ(leido.anio, 2024);
  EXPECT_EQ(leido.milisegundos, 250);
  EXPECT_EQ(leido.flags, FHR_FORMATO_MALO | FH_SU);
  EXPECT_FALSE(LeeFechaHoraReg(b20, sizeof b20 - 1, &leido));

  // Negative years and milliseconds keep their sign through the file form.
  EscribeFechaHoraReg(Reg(-1, 1, 1, 0, 0, 0, -2), b20);
  ASSERT_TRUE(LeeFechaHoraReg(b20, sizeof b20, &leido));
  EXPECT_EQ(leido.anio, -1);
  EXPECT_EQ(leido.milisegundos, -2);
}

TEST_F(Fechas, RecordDateIsBadlyFormattedWhenNotACalendarDate) {
  struct Caso {
    FECHA_HORA f;
    bool malo;
  };
  // Each limit is tried just inside or just outside. Century years are leap only when divisible by
  // 400, so 29 February passes in 2000 and fails in 2100.
  const Caso casos[] = {
      {Fh(2024, 2, 29, 23, 59, 59, 999), false},
      {Fh(2024, 2, 30), true},   // the day is checked against its month
      {Fh(2023, 2, 29), true},
      {Fh(2100, 2, 29), true},
      {Fh(2000, 2, 29), false},
      {Fh(2024, 4, 31), true},
      {Fh(2024, 12, 31), false},
      {Fh(2024, 1, 0), true},
      {Fh(2024, 13, 1), true},
      {Fh(2024, 0, 1), true},
      {Fh(2024, 1, 1, 24), true},
      {Fh(2024, 1, 1, 0, 60), true},
      {Fh(2024, 1, 1, 0, 0, 60), true},
      {Fh(2024, 1, 1, 0, 0, 0, 1000), true},
  };
  for (const Caso& c : casos) {
    FECHA_HORA_REG r{};
    FechaAFechaRegistro(&r, c.f);
    EXPECT_EQ(FormatoMalo(r), c.malo) << Texto(c.f);
    // The stand-alone check and the flag set by the conversion must agree on every case, since
    // callers may rely on either one.
    EXPECT_EQ(EsFechaComValida(c.f), !c.malo) << Texto(c.f);
  }
}

TEST_F(Fechas, GarbageTimeTagBecomesABadlyFormattedRecordDate) {
  FECHA_HORA f{};
  const auto etiqueta = prueba::Bytes("FF FF 3D 00 00 00 00");
  // Decoding succeeds although the month is 0 and the minute 61; only the conversion below detects
  // the bad date.
  ASSERT_TRUE(FechaBinariaAFecha(&f, etiqueta.data(), etiqueta.size()));
  FECHA_HORA_REG r{};
  FechaAFechaRegistro(&r, f);
  EXPECT_TRUE(FormatoMalo(r));
  EXPECT_EQ(FormateaFechaHora(r, "%Y"), "******");
}

TEST_F(Fechas, FlagBitsMoveBetweenTheTwoForms) {
  FECHA_HORA_REG r{};
  r.flags = FHR_FORMATO_MALO | 0x400;  // stale flag cleared, foreign bits kept
  FechaAFechaRegistro(&r, Fh(2024, 1, 1, 0, 0, 0, 0, FH_RES1 | FH_IV | FH_SU | FH_BIT3 | FH_BIT4 | 0x100));
  // Bit 0x10 means bit 4 in a FECHA_HORA but bad format in a record date, so the conversion moves
  // it to FHR_BIT4_FH. The source's 0x100 is not carried over, while the destination's own 0x400
  // stays.
  EXPECT_EQ(r.flags, FH_RES1 | FH_IV | FH_SU | FH_BIT3 | FHR_BIT4_FH | 0x400);

  FECHA_HORA f{};
  f.flags = 0x100 | FH_IV;
  // In the reverse direction FHR_BIT4_FH returns to 0x10 and the bad-format flag is dropped, not
  // mistaken for bit 4. The old IV is cleared because the source lacks it.
  FechaRegistroAFecha(&f, Reg(2024, 5, 6, 7, 8, 9, 10, FH_SU | FHR_FORMATO_MALO | FHR_BIT4_FH));
  EXPECT_EQ(Texto(f), "2024-05-06 07:08:09.010 f=114");  // SU, bit 4 and the foreign 0x100
}

// The record dates that print an oscillography record's times: the four low
// flags only, and the bad-format bit decided afresh each time.
TEST_F(Fechas, DeviceDateIntoRecordTime) {
  FECHA_HORA_REG r{};
  r.flags = FHR_FORMATO_MALO | FHR_BIT4_FH | 0x400;
  FechaEquipoAMarcaTiempo(&r, Fh(2024, 2, 29, 23, 59, 59, 970, FH_SU | FH_BIT4));
  EXPECT_FALSE(FormatoMalo(r));
  EXPECT_EQ(r.flags, FH_SU | FHR_BIT4_FH | 0x400);  // bit 4 of the device date is not carried
  EXPECT_EQ(FormateaFechaHora(r, "%m/%d/%y,%H:%M:%S.%s"), "02/29/24,23:59:59.970");

  // The same record is reused, so the bad-format bit goes from clear to set, and the text changes
  // with it.
  FechaEquipoAMarcaTiempo(&r, Fh(2023, 2, 29));
  EXPECT_TRUE(FormatoMalo(r));
  EXPECT_EQ(FormateaFechaHora(r, "%m/%d/%y,%H:%M:%S.%s"), "******");
}

TEST_F(Fechas, DateTimeIntoDateRecordKeepsFlags) {
  FECHA_HORA f = Fh(1, 1, 1, 0, 0, 0, 0, FH_SU);
  // The trailing 999 is discarded without rounding, so the milliseconds stay 250. The flags
  // already in the destination survive.
  ASSERT_TRUE(FechaHoraAFecha(CHighTime(2024, 3, 15, 10, 30, 10, 250, 999), &f));
  EXPECT_EQ(Texto(f), "2024-03-15 10:30:10.250 f=4");
  // Month 13 makes the conversion fail, and the destination must keep its previous contents.
  EXPECT_FALSE(FechaHoraAFecha(CHighTime(2024, 13, 1, 0, 0, 0), &f));
  EXPECT_EQ(Texto(f), "2024-03-15 10:30:10.250 f=4");
}

TEST_F(Fechas, RecordDateTexts) {
  EXPECT_EQ(FormateaFechaHora(Reg(2024, 3, 15, 10, 30, 10, 250), "%d/%m/%Y %H:%M:%S.%s"), "15/03/2024 10:30:10.250");
  EXPECT_EQ(FormateaFechaHora(Reg(2024, 3, 15, 10, 30, 10, 250, FHR_FORMATO_MALO), "%Y"), "******");
  // An impossible date without the bad-format flag prints a different mark from a flagged one, so
  // the two causes can be told apart.
  EXPECT_EQ(FormateaFechaHora(Reg(2024, 2, 31, 0, 0, 0, 0), "%Y"), "***-***");
  EXPECT_TRUE(EsFechaRegistroValida(Reg(2024, 3, 15, 10, 30, 10, 250)));
  EXPECT_FALSE(EsFechaRegistroValida(Reg(2024, 3, 15, 10, 30, 10, -1)));
}

TEST_F(Fechas, IntervalTexts) {
  const FECHA_HORA_REG origen = Reg(2024, 3, 15, 10, 30, 10, 0);
  struct Caso {
    FECHA_HORA_REG f;
    const char* corto;
    const char* reloj;
  };
  // The short text is signed seconds, padded to at least three digits. The clock text rounds to
  // whole seconds, with exactly half going down: 61.500 gives 00:01:01, but 0.501 gives 00:00:01
  // and -1.600 gives 00:00:02. The sign follows the unrounded difference, so +000.400 still shows
  // a plus over a zero clock.
  const Caso casos[] = {
      {Reg(2024, 3, 15, 10, 30, 10, 400), "+000.400", "+00:00:00"},
      {Reg(2024, 3, 15, 10, 30, 8, 400), "-001.600", "-00:00:02"},
      {Reg(2024, 3, 15, 10, 30, 10, 0), " 000.000", " 00:00:00"},
      {Reg(2024, 3, 15, 10, 31, 11, 500), "+061.500", "+00:01:01"},
      {Reg(2024, 3, 15, 10, 30, 10, 501), "+000.501", "+00:00:01"},
      {Reg(2024, 3, 15, 12, 30, 10, 0), "+7200.000", "+02:00:00"},
      {Reg(2024, 3, 15, 10, 30, 10, 0, FHR_FORMATO_MALO), "******", "******"},
      {Reg(2024, 3, 32, 10, 30, 10, 0), "***-***", "***-***"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(FormateaFechaRegistro(c.f, origen, false), c.corto);
    EXPECT_EQ(FormateaFechaRegistro(c.f, origen, true), c.reloj);
  }
  // A flagged or impossible first date is an ordinary result and raises no message box.
  EXPECT_TRUE(host().boxes().empty());

  EXPECT_EQ(FormateaFechaRegistro(Reg(2024, 1, 1, 0, 0, 0, 0), Reg(2024, 2, 30, 0, 0, 0, 0), false), "***-***");
  FormateaFechaRegistro(Reg(2024, 1, 1, 0, 0, 0, 0), Reg(2024, 1, 1, 0, 0, 0, 0, FHR_FORMATO_MALO), false);
  // A flagged origin breaks a precondition and reports one box. The count of one also shows that
  // the impossible origin just before it raised none.
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("p_f_h_origen->flags.formato_malo == false"), std::string::npos);
}

TEST_F(Fechas, BadDatesSortFirstInBothOrders) {
  // The milliseconds field names each record.
  std::vector<FECHA_HORA_REG> lista = {
      Reg(2024, 3, 15, 10, 0, 0, 1),
      Reg(2024, 3, 15, 9, 0, 0, 2, FHR_FORMATO_MALO),
      Reg(2024, 3, 15, 11, 0, 0, 3),
      Reg(2024, 2, 30, 0, 0, 0, 4),  // not a date, but not flagged
      Reg(2024, 3, 15, 8, 0, 0, 5),
      Reg(2024, 3, 15, 7, 0, 0, 6, FHR_FORMATO_MALO),
  };
  auto orden = [&](int ascendente) {
    // A stable sort exposes ties: flagged records 2 (9:00) and 6 (7:00) keep their order even when
    // ascending, so their times are not compared. Flagged records come first, then the impossible
    // date 4, then valid dates by time.
    std::stable_sort(lista.begin(), lista.end(), [ascendente](const FECHA_HORA_REG& a, const FECHA_HORA_REG& b) {
      return ComparaFechasRegistro(a, b, ascendente) < 0;
    });
    // The list is captured by reference, so each call sorts the previous call's result.
    // Single-digit identifiers keep the joined string unambiguous.
    std::string ids;
    for (const auto& r : lista) ids += std::to_string(r.milisegundos);
    return ids;
  };
  EXPECT_EQ(orden(1), "264513");
  EXPECT_EQ(orden(0), "264315");
  EXPECT_EQ(orden(2), "264315");  // any flag other than 1 is descending
  EXPECT_EQ(orden(1), "264513");
}

TEST_F(Fechas, ByteAndNumberComparisons) {
  struct Caso {
    uint32_t a, b;
    int descendente;
    int esperado;
  };
  const Caso casos[] = {
      {1, 2, 0, -1}, {2, 1, 0, 1}, {1, 2, 1, 1}, {2, 1, 1, -1}, {7, 7, 1, 0},
      {0x1FF, 0x01, 0, 1},   // low bytes only, unsigned: 0xFF > 0x01
      {0x100, 0x00, 0, 0},
  };
  for (const Caso& c : casos) EXPECT_EQ(ComparaBytes(c.a, c.b, c.descendente), c.esperado) << c.a << " " << c.b;

  // This comparison returns the plain difference, not just a sign, so callers may test only
  // whether it is below, equal to or above zero.
  EXPECT_EQ(ComparaNumerosSenial(3, 5), -2);
  EXPECT_EQ(ComparaNumerosSenial(65535, 0), 65535);
  std::vector<uint32_t> numeros = {0, 5, 3, 0x10000, 0x10002};
  // Only the low 16 bits count: 0x10002 sorts as 2, ahead of 3, and 0x10000 counts as zero and
  // goes last.
  std::sort(numeros.begin(), numeros.end(),
            [](uint32_t a, uint32_t b) { return ComparaNumerosSenialCeroAlFinal(a, b) < 0; });
  EXPECT_EQ(numeros[0], 0x10002u);
  EXPECT_EQ(numeros[1], 3u);
  EXPECT_EQ(numeros[2], 5u);
  // The two zeros tie and std::sort does not fix the order of equals, so only their low halves are
  // checked.
  EXPECT_EQ(numeros[3] & 0xFFFF, 0u);
  EXPECT_EQ(numeros[4] & 0xFFFF, 0u);

  EXPECT_EQ(ComparaCadenas("abc", "abd"), -1);
  EXPECT_EQ(ComparaCadenas("\xC3\xB1", "z"), 1);  // bytes compare unsigned
  EXPECT_EQ(ComparaCadenas("x", "x"), 0);
  EXPECT_TRUE(PrecedeTexto("A", "B"));
  EXPECT_FALSE(PrecedeTexto("B", "B"));
}

TEST_F(Fechas, RemoteDescriptionsSortBySetUnitGroupOrderOffset) {
  const DESC_REMOTA_AJUSTE a{DFLOAT, 1, 2, 3, 4, 100};
  struct Caso {
    DESC_REMOTA_AJUSTE b;
    bool a_precede;
  };
  // Each case lets one field decide while later fields pull the other way or are equal. In the
  // fifth, a signed offset would make 0x80000000 negative and reverse the answer. The last has
  // equal keys and must give false, as a strict ordering for sorting requires.
  const Caso casos[] = {
      {{DFLOAT, 2, 0, 0, 0, 0}, true},     // set first
      {{DFLOAT, 1, 1, 9, 9, 999}, false},  // then unit
      {{DFLOAT, 1, 2, 4, 0, 0}, true},     // then group
      {{DFLOAT, 1, 2, 3, 3, 999}, false},  // then order
      {{DFLOAT, 1, 2, 3, 4, 0x80000000u}, true},  // offset unsigned
      {{DFLOAT, 1, 2, 3, 4, 100}, false},
  };
  for (const Caso& c : casos) EXPECT_EQ(PrecedeDireccionRemota(a, c.b), c.a_precede);
  // Here the data type outranks the address: the DBOOL entry precedes even though all its other
  // fields are larger.
  EXPECT_TRUE(PrecedeRegistroRemoto(DESC_REMOTA_AJUSTE{DBOOL, 9, 9, 9, 9, 9}, a));
  // Sameness ignores both data type and offset, which differ here; the next check differs in the
  // unit and so fails.
  EXPECT_TRUE(MismaDireccionRemota(a, DESC_REMOTA_AJUSTE{DINT32, 1, 2, 3, 4, 0}));
  EXPECT_FALSE(MismaDireccionRemota(a, DESC_REMOTA_AJUSTE{DFLOAT, 1, 3, 3, 4, 100}));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
