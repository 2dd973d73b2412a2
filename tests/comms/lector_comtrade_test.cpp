// The tests' own COMTRADE reader, on pairs written by hand from IEEE C37.111:
// it has to be right before it can judge the program's converters.

#include "tests/support/lector_comtrade.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::comtrade::Instante;
using prueba::comtrade::Lee;

// 1991: no revision field, mm/dd/yy dates, 10- and 3-field channel lines.
const char kCfg1991[] =
    "Station 1,Relay 7\r\n"
    "4,2A,2D\r\n"
    "1,IA,A,Line,kA,0.1,0.0,0,-32767,32767\r\n"
    "2 , VA , A , Line , kV , 0.5 , 1.0 , 0 , -100 , 100\r\n"
    "1,Trip,0\r\n"
    "2,Close,1\r\n"
    "60\r\n"
    "1\r\n"
    "1200,3\r\n"
    "01/02/91,12:34:56.000100\r\n"
    "01/02/91,12:34:56.5\r\n"
    "ASCII";
// The stamps step by 833 and 834 microseconds, one period at 1200 samples per second.
const char kDat1991[] =
    "1,0,10,-20,0,1\r\n"
    "2,833,11,-21,1,1\r\n"
    "3,1667,12,-22,1,0\r\n";

TEST(LectorComtrade, Reads1991AsciiPairWithScaledValuesAndMonthFirstDates) {
  std::string error;
  const auto r = Lee(kCfg1991, kDat1991, &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->revision, 1991);
  EXPECT_EQ(r->estacion, "Station 1");
  EXPECT_EQ(r->dispositivo, "Relay 7");
  EXPECT_EQ(r->total, 4);
  ASSERT_EQ(r->analogicos.size(), 2u);
  // The second analog line has spaces around its commas; they must not end up in the id or the
  // unit.
  EXPECT_EQ(r->analogicos[1].id, "VA");
  EXPECT_EQ(r->analogicos[1].unidad, "kV");
  EXPECT_EQ(r->analogicos[1].minimo, -100);
  // A 10-field line ends at the maximum, so the primary factor stays unset.
  EXPECT_FALSE(r->analogicos[1].primario);
  ASSERT_EQ(r->digitales.size(), 2u);
  EXPECT_EQ(r->digitales[1].id, "Close");
  EXPECT_EQ(r->digitales[1].estado_normal, 1);
  EXPECT_EQ(r->frecuencia, 60.0);
  ASSERT_EQ(r->tasas.size(), 1u);
  EXPECT_EQ(r->tasas[0].muestras_segundo, 1200.0);
  // Instante takes the day first, so the month-first 01/02/91 is 2 January; the year stays at two
  // digits.
  EXPECT_EQ(r->primera, (Instante{2, 1, 91, 12, 34, 56, 100}));
  // The fraction is read as a decimal one: .5 is 500000 microseconds, not 5.
  EXPECT_EQ(r->disparo.microsegundo, 500000);
  // The text stops right after this word, so a last line without a line end has to be read too.
  EXPECT_EQ(r->tipo, "ASCII");
  ASSERT_EQ(r->muestras.size(), 3u);
  EXPECT_EQ(r->muestras[2].tiempo, 1667);
  // The channel comes first, then the sample: channel 1 holds -20 in sample 0, and 0.5 * -20 + 1.0
  // = -9.
  EXPECT_DOUBLE_EQ(r->Valor(1, 0), -9.0);
  EXPECT_EQ(r->muestras[2].digitales, (std::vector<int>{1, 0}));
}

// 1999: revision field, dd/mm/yyyy dates, 13- and 5-field channel lines, a
// BINARY file and the time multiplier.
const char kCfg1999[] =
    "Sub,Dev,1999\n"
    "3,1A,2D\n"
    "1,IA,A,,A,0.01,0.5,0,-32767,32767,100,1,P\n"
    "1,DI1,,,0\n"
    "2,DI2,,,1\n"
    "50.000\n"
    "1\n"
    "800.0,2\n"
    "25/12/2023,23:59:59.500000\n"
    "26/12/2023,00:00:00.000000\n"
    "BINARY\n"
    "1.0\n";

TEST(LectorComtrade, Reads1999BinaryPairWithPackedDigitalsAndMissingTimeStamps) {
  const std::vector<uint8_t> dat = prueba::Bytes(
      "01 00 00 00 ff ff ff ff 10 00 02 00"
      "02 00 00 00 0a 00 00 00 f0 ff 01 00");
  std::string error;
  // Built from iterators, the string keeps its zero octets; as a C string the data would end at
  // the first one.
  const auto r = Lee(kCfg1999, std::string(dat.begin(), dat.end()), &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->revision, 1999);
  // 4 octets of sample number, 4 of time stamp, 2 for the analog channel and one 16-bit word for
  // both digitals.
  EXPECT_EQ(r->TamMuestraBinaria(), 12u);
  EXPECT_EQ(r->analogicos[0].primario, 100.0);
  EXPECT_EQ(r->analogicos[0].ps, "P");
  EXPECT_EQ(r->digitales[0].fase, "");
  EXPECT_EQ(r->primera, (Instante{25, 12, 2023, 23, 59, 59, 500000}));
  EXPECT_EQ(r->multiplicador_tiempo, 1.0);
  ASSERT_EQ(r->muestras.size(), 2u);
  // A stamp of ff ff ff ff marks a missing time, so it is left unset and not read as a number.
  EXPECT_FALSE(r->muestras[0].tiempo);
  EXPECT_EQ(r->muestras[1].tiempo, 10);
  EXPECT_DOUBLE_EQ(r->Valor(0, 0), 0.01 * 16 + 0.5);
  EXPECT_EQ(r->muestras[1].analogicos[0], -16);
  // The first channel is the lowest bit of the little-endian word: 02 00 gives {0, 1} and 01 00
  // gives {1, 0}.
  EXPECT_EQ(r->muestras[0].digitales, (std::vector<int>{0, 1}));
  EXPECT_EQ(r->muestras[1].digitales, (std::vector<int>{1, 0}));
  // The trigger across midnight, half a second after the first sample.
  EXPECT_EQ(r->DisparoDesdePrimera(), 500000);
  // The last sample's own stamp counts, 10 times the multiplier 1.0; the rate of 800 would give
  // 1250.
  EXPECT_EQ(r->UltimaDesdePrimera(), 10);
}

TEST(LectorComtrade, RefusesPairsThatBreakTheStandard) {
  struct Caso {
    const char* que;
    std::string cfg;
    std::string dat;
    const char* motivo;
  };
  const std::string cfg = kCfg1991;
  // Replaces the first match in a copy, so the cases do not build on each other. `de` has to occur
  // in the text: otherwise find gives npos and replace throws, and no case runs on an unchanged
  // pair by mistake.
  auto cambia_en = [](std::string s, const std::string& de, const std::string& a) {
    s.replace(s.find(de), de.size(), a);
    return s;
  };
  auto cambia = [&](const std::string& de, const std::string& a) { return cambia_en(cfg, de, a); };
  // A 1999 pair of one ASCII sample, for the lines that revision adds.
  const std::string cfg99 = cambia_en(kCfg1999, "BINARY", "ASCII");
  const std::string dat99 = "1,0,16,0,1\n2,10,-16,1,0\n";
  // The order of the reader's checks matters in the case with a digital state of 2: its data also
  // has one sample where three are announced, yet the state must be what is reported. The 13 zero
  // octets are one binary sample of 12 and one octet over.
  const Caso casos[] = {
      {"analog line of 11 fields", cambia("kA,0.1,", "kA,0.1,9,"), kDat1991, "analog channel line with 11 fields"},
      {"digital line of 4 fields", cambia("1,Trip,0", "1,Trip,,0"), kDat1991, "digital channel line with 4 fields"},
      {"counts that do not add up", cambia("4,2A,2D", "5,2A,2D"), kDat1991, "channel counts"},
      {"a third station field that is no year", cambia("Relay 7", "Relay 7,x"), kDat1991, "revision year"},
      {"an unknown file type", cambia("ASCII", "TEXT"), kDat1991, "file type"},
      {"a sample with a field missing", cfg, "1,0,10,-20,0,1\r\n2,833,11,0,1\r\n3,1,1,1,1,1\r\n", "sample 2 with 5"},
      {"fewer samples than announced", cfg, "1,0,10,-20,0,1\r\n", "announces 3 samples"},
      {"a digital state of 2", cfg, "1,0,10,-20,0,2\r\n", "digital state 2"},
      {"binary data cut inside a sample", std::string(kCfg1999), std::string(13, '\0'), "no whole number"},
      {"a 1999 analog line of the 1991 form", cambia_en(cfg99, "32767,100,1,P", "32767"), dat99,
       "analog channel line with 10 fields in a 1999"},
      {"a 1999 digital line of the 1991 form", cambia_en(cfg99, "1,DI1,,,0", "1,DI1,0"), dat99,
       "digital channel line with 3 fields in a 1999"},
      {"a 1991 analog line of the 1999 form", cambia("kA,0.1,0.0,0,-32767,32767", "kA,0.1,0.0,0,-32767,32767,1,1,P"),
       kDat1991, "analog channel line with 13 fields in a 1991"},
      {"a 1999 configuration without its time multiplier", cambia_en(cfg99, "ASCII\n1.0\n", "ASCII\n"), dat99,
       "ends before the time multiplier"},
      {"a time multiplier of 0", cambia_en(cfg99, "ASCII\n1.0\n", "ASCII\n0\n"), dat99, "timemult"},
      {"samples numbered out of order", cfg99, "2,0,16,0,1\n1,10,-16,1,0\n", "sample 1 numbered 2"},
      {"time running back", cfg99, "1,10,16,0,1\n2,0,-16,1,0\n", "time stamp of sample 2"},
  };
  for (const Caso& c : casos) {
    std::string error;
    EXPECT_FALSE(Lee(c.cfg, c.dat, &error)) << c.que;
    // A refusal alone is not enough: the error must contain the expected fragment, or a pair
    // refused for some other reason would pass.
    EXPECT_NE(error.find(c.motivo), std::string::npos) << c.que << ": " << error;
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
