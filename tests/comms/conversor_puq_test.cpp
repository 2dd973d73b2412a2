// PUQ-kind records (self-powered relays) to COMTRADE 1999 BINARY, from
// records built here octet by octet and read back with the tests' own
// COMTRADE reader; and the preparation of the multiplier and header text
// from the device's rated current, on a stand-in device.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "comms/conversores_oscilos.h"
#include "tests/support/lector_comtrade.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::comtrade::Instante;
using prueba::comtrade::Registro;

// Checks the conversion of PUQ records at two levels, on octets in memory and on files, and then
// the choice of multiplier and text for a device. RegistroPUQ builds a record in which each
// reading tells its block and its place, and the tests alter octets of it or cut it short.
// Convierte makes the configuration and the data from the same record and reads them back
// together, so the two have to agree on channels and samples. The refusal tests call the functions
// directly and compare result codes, with outputs filled beforehand to show that they stay as they
// were.
constexpr std::size_t kTamRegistro = 34 + 200 * 66;

// Writes the low octet first, over octets already there: b must reach at least en + 2. The value
// 1601 goes in as 41 06.
void Pon16(std::vector<uint8_t>& b, std::size_t en, uint16_t v) {
  b[en] = static_cast<uint8_t>(v);
  b[en + 1] = static_cast<uint8_t>(v >> 8);
}

// Stores the bits of the single-precision value, low half first: 50.0f is 0x42480000 and goes in
// as 00 00 48 42.
void PonReal(std::vector<uint8_t>& b, std::size_t en, float v) {
  const uint32_t bits = std::bit_cast<uint32_t>(v);
  Pon16(b, en, static_cast<uint16_t>(bits));
  Pon16(b, en + 2, static_cast<uint16_t>(bits >> 16));
}

// A whole record: trigger 1 March 2024 00:00:00.010, 50 Hz, phase primary
// 400 A, ground 50 A, pre-trigger 100 at ring position 50, 1600 samples,
// trip at 00:00:00.200. Every analog reading r of block k holds IA = r,
// IB = -r, IC = 1000 + k, IG = 2000 + r mod 9; every digital reading of block
// k the word 0xA500 + k.
std::vector<uint8_t> RegistroPUQ(uint16_t previas = 100, uint16_t posicion = 50, uint16_t muestras = 1600) {
  // 34 header octets and 200 blocks of 66 make 13234. Everything is sized here because the writers
  // below only overwrite.
  std::vector<uint8_t> b(kTamRegistro, 0);
  // Year, month, day, hour, minute and second, one octet each; the year counts from 2000, and the
  // milliseconds follow as a 16-bit value at octet 6.
  const uint8_t disparo[] = {24, 3, 1, 0, 0, 0};
  std::copy(std::begin(disparo), std::end(disparo), b.begin());
  Pon16(b, 6, 10);
  PonReal(b, 8, 50.0f);
  PonReal(b, 12, 400.0f);
  PonReal(b, 16, 50.0f);
  Pon16(b, 20, previas);
  Pon16(b, 22, posicion);
  Pon16(b, 24, muestras);
  const uint8_t trip[] = {24, 3, 1, 0, 0, 0};
  std::copy(std::begin(trip), std::end(trip), b.begin() + 26);
  Pon16(b, 32, 200);
  for (int k = 0; k < 200; ++k) {
    // A block is one digital word and eight readings of four 16-bit values: 2 + 8 * 8 = 66 octets.
    const std::size_t bloque = 34 + static_cast<std::size_t>(k) * 66;
    Pon16(b, bloque, static_cast<uint16_t>(0xA500 + k));
    // Numbering starts at 1 because place 0 of every nine belongs to the digital word. Readings
    // thus run from 1 to 1799 and skip the multiples of 9, while the samples are only 200 * 8 =
    // 1600.
    for (int j = 1; j <= 8; ++j) {
      const int r = k * 9 + j;
      const std::size_t p = bloque + 2 + static_cast<std::size_t>(j - 1) * 8;
      Pon16(b, p, static_cast<uint16_t>(r));
      Pon16(b, p + 2, static_cast<uint16_t>(-r));
      Pon16(b, p + 4, static_cast<uint16_t>(1000 + k));
      Pon16(b, p + 6, static_cast<uint16_t>(2000 + j));
    }
  }
  return b;
}

class ConversorPUQ : public prueba::PruebaConEntorno {
 protected:
  // Both files of the record, read back; fails the test when a side refuses.
  Registro Convierte(const std::vector<uint8_t>& r, int analogicos, int digitales, char modelo = 'A') {
    std::string cfg;
    EXPECT_EQ(CfgComtradePUQ(r.data(), r.size(), analogicos, digitales, 0.0014550417195582693, modelo, "x.osc", &cfg),
              0);
    std::vector<uint8_t> dat;
    EXPECT_EQ(DatComtradePUQ(r.data(), r.size(), analogicos, digitales, "x.osc", &dat), 0);
    // Kept so that a test can check the raw size as well as what the reader made of it.
    dat_ = dat;
    std::string error;
    auto l = prueba::comtrade::Lee(cfg, std::string(dat.begin(), dat.end()), &error);
    EXPECT_TRUE(l) << error << "\n" << cfg;
    // An empty record stands in after a failed read, so callers check sizes with ASSERT before
    // they index.
    return l.value_or(prueba::comtrade::Registro{});
  }
  std::vector<uint8_t> dat_;
};

TEST_F(ConversorPUQ, FullRecordGivesAConfigurationAndEighteenOctetSamples) {
  const Registro c = Convierte(RegistroPUQ(), 4, 16);
  EXPECT_EQ(c.revision, 1999);
  EXPECT_EQ(c.estacion, "Station name");
  EXPECT_EQ(c.dispositivo, "PUQ");
  ASSERT_EQ(c.analogicos.size(), 4u);
  const char* ids[] = {"IA", "IB", "IC", "IG"};
  const char* fases[] = {"A", "B", "C", "G"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.analogicos[i].id, ids[i]);
    EXPECT_EQ(c.analogicos[i].fase, fases[i]);
    EXPECT_EQ(c.analogicos[i].componente, "");
    EXPECT_EQ(c.analogicos[i].unidad, "A");
    EXPECT_NEAR(c.analogicos[i].a, 0.0014550417195582693, 1e-12);
    EXPECT_EQ(c.analogicos[i].b, 0.0);
    EXPECT_EQ(c.analogicos[i].minimo, -32767);
    EXPECT_EQ(c.analogicos[i].maximo, 32767);
    EXPECT_EQ(c.analogicos[i].primario, i == 3 ? 50.0 : 400.0);
    EXPECT_EQ(c.analogicos[i].secundario, 1.0);
    EXPECT_EQ(c.analogicos[i].ps, "S");
  }
  // Channel number to its name and its normal state.
  const std::map<int, std::pair<const char*, int>> digitales = {
      {1, {"UCSII_Arr", 0}},       {2, {"UCSIT_Arr", 1}},       {3, {"UDFA_Arr", 0}},       {4, {"UFIT_Act", 0}},
      {5, {"UCSII_Act", 0}},       {6, {"UCSIT_Act", 1}},       {7, {"UDFA_Act", 1}},       {8, {"DMC_Act", 0}},
      {9, {"UIT_Act", 0}},         {10, {"M_LocalTrip", 1}},    {11, {"EG_ExtProtTrip", 0}}, {12, {"OscExtTrigger", 0}},
      {13, {"DO_1", 0}},           {14, {"DO_2", 0}},           {15, {"DO_3", 0}},           {16, {"DO_4", 0}}};
  ASSERT_EQ(c.digitales.size(), 16u);
  for (const auto& [n, d] : digitales) {
    EXPECT_EQ(c.digitales[n - 1].numero, n);
    EXPECT_EQ(c.digitales[n - 1].id, d.first);
    EXPECT_EQ(c.digitales[n - 1].estado_normal, d.second) << n;
  }
  EXPECT_EQ(c.frecuencia, 50.0);
  EXPECT_EQ(c.tasas[0].muestras_segundo, 800.0);
  EXPECT_EQ(c.tasas[0].ultima, 1600);
  // 100 samples at 800 a second before a trigger at 00:00:00.010 on 1 March.
  EXPECT_EQ(c.primera, (Instante{29, 2, 2024, 23, 59, 59, 885000}));
  // The configuration's trigger is the trip at .200, not the record's own trigger at .010. The
  // latter only fixes the first sample: 100 / 800 s is 125 ms, and 10 ms less 125 ms falls at
  // 23:59:59.885 of the day before, 29 February in a leap year.
  EXPECT_EQ(c.disparo, (Instante{1, 3, 2024, 0, 0, 0, 200000}));
  EXPECT_EQ(c.tipo, "BINARY");
  EXPECT_EQ(c.multiplicador_tiempo, 1.0);

  // Four octets of sample number, four of time, four analog values of two octets and one digital
  // word: 4 + 4 + 8 + 2.
  EXPECT_EQ(c.TamMuestraBinaria(), 18u);
  EXPECT_EQ(dat_.size(), 1600u * 18);
  ASSERT_EQ(c.muestras.size(), 1600u);
  for (std::size_t m = 0; m < c.muestras.size(); ++m) {
    ASSERT_EQ(c.muestras[m].numero, static_cast<long>(m + 1));
    ASSERT_FALSE(c.muestras[m].tiempo);
  }
  // Sample 1550 first: reading 1744 (block 193) with the word of block 194;
  // the ring wraps after reading 1799 to block 0.
  EXPECT_EQ(c.muestras[0].analogicos, (std::vector<long>{1744, -1744, 1193, 2007}));
  // The start is 50 - 100 taken round the ring of 1600, that is 1550. As 1550 = 193 * 8 + 6, it is
  // the seventh reading of block 193: 193 * 9 + 7 = 1744.
  EXPECT_EQ(c.muestras[1].analogicos[0], 1745);
  EXPECT_EQ(c.muestras[2].analogicos[0], 1747);  // reading 1746 is block 194's word
  EXPECT_EQ(c.muestras[49].analogicos[0], 1799);
  EXPECT_EQ(c.muestras[50].analogicos[0], 1);
  EXPECT_EQ(c.muestras[1599].analogicos[0], 1743);
  // Rebuilds the word from the separate channels, with channel 1 as the lowest bit.
  auto palabra = [](const prueba::comtrade::Muestra& m) {
    int w = 0;
    for (int i = 0; i < 16; ++i) w |= m.digitales[static_cast<std::size_t>(i)] << i;
    return w;
  };
  // A start in the middle of a block takes the word of the block ahead, here 194. From then on
  // each word met serves the readings after it, so the last sample, back in block 193, has that
  // block's own word.
  EXPECT_EQ(palabra(c.muestras[0]), 0xA500 + 194);
  EXPECT_EQ(palabra(c.muestras[2]), 0xA500 + 194);
  EXPECT_EQ(palabra(c.muestras[50]), 0xA500 + 0);
  EXPECT_EQ(palabra(c.muestras[1599]), 0xA500 + 193);
}

// Where the first sample is found: octet offsets written out, with a marker
// put there by offset alone.
TEST_F(ConversorPUQ, FirstSampleIsFoundInTheRingByPreTriggerAndPosition) {
  struct Caso {
    uint16_t previas, posicion;
    std::size_t analogica;  // offset of the first sample's readings
    std::size_t palabra;    // offset of the digital word its samples use
    std::size_t segunda;    // offset of the second sample's readings
  };
  const Caso casos[] = {
      {100, 50, 12822, 12838, 12830},  // sample 1550: reading 1744 of block 193
      {1, 0, 13226, 34, 36},           // sample 1599: reading 1799, then reading 0 and 1
      {0, 0, 36, 34, 44},              // sample 0: the block's own digital word first
      {0, 8, 102, 100, 110},           // sample 8: block 1
      {1600, 1603, 60, 100, 68},       // a position beyond the ring: sample 3
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.previas << " before position " << c.posicion);
    // The header asks for three samples only, enough to see the first two places without going
    // round the ring.
    std::vector<uint8_t> r = RegistroPUQ(c.previas, c.posicion, 3);
    Pon16(r, c.analogica, 0x7001);
    Pon16(r, c.segunda, 0x7002);
    // Bits 0 and 2 set, which three digital channels read as 1, 0, 1.
    Pon16(r, c.palabra, 0x0005);
    const Registro l = Convierte(r, 1, 3);
    ASSERT_EQ(l.muestras.size(), 3u);
    EXPECT_EQ(l.muestras[0].analogicos, std::vector<long>{0x7001});
    EXPECT_EQ(l.muestras[1].analogicos, std::vector<long>{0x7002});
    EXPECT_EQ(l.muestras[0].digitales, (std::vector<int>{1, 0, 1}));
  }
}

TEST_F(ConversorPUQ, ChannelCountsShapeTheSamples) {
  struct Caso {
    int analogicos, digitales;
    uint16_t muestras;
    std::size_t tam;
  };
  // The size is 8 octets, plus 2 per analog channel, plus 2 for the digital word when there is any
  // digital channel: two and three channels give 8 + 4 + 2 = 14. A record of no samples is
  // accepted and gives empty data.
  const Caso casos[] = {{4, 16, 10, 18}, {2, 3, 10, 14}, {0, 16, 5, 10}, {3, 0, 7, 14}, {4, 16, 0, 18}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.analogicos << "A " << c.digitales << "D " << c.muestras);
    const Registro l = Convierte(RegistroPUQ(100, 50, c.muestras), c.analogicos, c.digitales);
    EXPECT_EQ(l.TamMuestraBinaria(), c.tam);
    EXPECT_EQ(dat_.size(), c.tam * c.muestras);
    ASSERT_EQ(l.muestras.size(), c.muestras);
    if (c.muestras == 0) continue;
    // Bits at or above the digital count are cleared.
    int w = 0;
    for (int i = 0; i < c.digitales; ++i) w |= l.muestras[0].digitales[static_cast<std::size_t>(i)] << i;
    // The word is 0xA5C2; with three channels the mask is 7 and leaves 2.
    EXPECT_EQ(w, (0xA500 + 194) & ((1 << c.digitales) - 1));
    if (c.analogicos > 0) {
      EXPECT_EQ(l.muestras[0].analogicos[0], 1744);
    }
  }
}

TEST_F(ConversorPUQ, ModelCharacterNamesTheLastDigitalChannel) {
  // The name signal15 counts from 0, so it belongs to the sixteenth channel.
  for (const auto& [modelo, nombre] : std::map<char, std::string>{{'A', "DO_4"}, {'B', "DI_1"}, {'C', "signal15"}}) {
    std::string cfg;
    const std::vector<uint8_t> r = RegistroPUQ();
    ASSERT_EQ(CfgComtradePUQ(r.data(), r.size(), 4, 16, 1.0, modelo, "x", &cfg), 0);
    std::string error;
    const auto l = prueba::comtrade::LeeCfg(cfg, &error);
    ASSERT_TRUE(l) << error;
    EXPECT_EQ(l->digitales[15].id, nombre);
  }
}

TEST_F(ConversorPUQ, HeaderFaultsRefuseTheConfiguration) {
  struct Caso {
    const char* que;
    std::vector<uint8_t> registro;
    int analogicos, digitales;
    int resultado;
  };
  // Overwrites octets of a good record from offset en, so that each row has a single fault.
  auto con = [](std::size_t en, std::vector<uint8_t> valor) {
    std::vector<uint8_t> r = RegistroPUQ();
    std::copy(valor.begin(), valor.end(), r.begin() + static_cast<long>(en));
    return r;
  };
  auto con_real = [](float f) {
    std::vector<uint8_t> r = RegistroPUQ();
    PonReal(r, 8, f);
    return r;
  };
  std::vector<uint8_t> cortado = RegistroPUQ();
  // One octet short of the 34 of the header.
  cortado.resize(33);
  // Each kind of fault has its own code: -30 for a short header, -35 for the sample count, -36 for
  // the line frequency, -40 for the date and -5 for the channel counts. The count 41 06 is 1601,
  // one more than the ring holds.
  const Caso casos[] = {
      {"header cut", cortado, 4, 16, -30},
      {"1601 samples", con(24, {0x41, 0x06}), 4, 16, -35},
      {"line frequency 0", con_real(0.0f), 4, 16, -36},
      {"line frequency not a number", con_real(std::numeric_limits<float>::quiet_NaN()), 4, 16, -36},
      {"negative line frequency", con_real(-50.0f), 4, 16, -36},
      {"line frequency of no line", con_real(1.0e-30f), 4, 16, -36},
      {"line frequency too high", con_real(1001.0f), 4, 16, -36},
      {"month 13", con(1, {13}), 4, 16, -40},
      {"30 February", con(1, {2, 30}), 4, 16, -40},
      {"hour 24", con(3, {24}), 4, 16, -40},
      {"five analog channels", RegistroPUQ(), 5, 16, -5},
      {"seventeen digital channels", RegistroPUQ(), 4, 17, -5},
      {"negative count", RegistroPUQ(), -1, 0, -5},
  };
  for (const Caso& c : casos) {
    std::string cfg = "sin tocar";
    EXPECT_EQ(CfgComtradePUQ(c.registro.data(), c.registro.size(), c.analogicos, c.digitales, 1.0, 'A', "x", &cfg),
              c.resultado)
        << c.que;
    EXPECT_EQ(cfg, "sin tocar") << c.que;
  }
  // The invalid-record and corrected-date bits are cleared before use.
  std::string cfg;
  // Month 0x83 and hour 0x80 carry the top bit; without it they are 3 and 0, the date of the
  // unmarked record, so the first sample must fall at the same instant.
  const std::vector<uint8_t> marcado = con(1, {0x83, 1, 0x80});
  ASSERT_EQ(CfgComtradePUQ(marcado.data(), marcado.size(), 4, 16, 1.0, 'A', "x", &cfg), 0);
  std::string error;
  const auto l = prueba::comtrade::LeeCfg(cfg, &error);
  ASSERT_TRUE(l) << error;
  EXPECT_EQ(l->primera, (Instante{29, 2, 2024, 23, 59, 59, 885000}));
}

TEST_F(ConversorPUQ, ReadingsBeyondTheRecordRefuseTheData) {
  struct Caso {
    const char* que;
    uint16_t previas, posicion;
    std::size_t largo;
    int resultado;
  };
  // The first word is fetched before any sample, so its absence gives -20 like a short header.
  // Later a missing digital word gives -31 and a missing or partial reading -30. In the last row
  // block 196 starts at 12970 and its fourth reading would need octets up to 13004, beyond the
  // 13000 left.
  const Caso casos[] = {
      {"header cut", 0, 0, 20, -20},
      {"next block's word beyond the record", 100, 50, 12000, -20},
      {"digital reading beyond the record", 0, 0, 34 + 100 * 66, -31},
      {"analog reading cut", 0, 0, 34 + 100 * 66 + 2 + 5, -30},
      {"ring cut in the middle", 100, 50, 13000, -30},
  };
  for (const Caso& c : casos) {
    std::vector<uint8_t> r = RegistroPUQ(c.previas, c.posicion, 1600);
    // The header still claims 1600 samples; only the octets are gone.
    r.resize(c.largo);
    std::vector<uint8_t> dat = {1, 2, 3};
    EXPECT_EQ(DatComtradePUQ(r.data(), r.size(), 4, 16, "x", &dat), c.resultado) << c.que;
    // Holds also for the rows that fail after many good samples: the output is not filled in part.
    EXPECT_EQ(dat, (std::vector<uint8_t>{1, 2, 3})) << c.que;
  }
}

// The generators on files: each leaves its octets in its out and removes its
// file; the record stays.
TEST_F(ConversorPUQ, GeneratorsHandTheirFilesOutAndRemoveThem) {
  const fs::path osc = dir() / "1700000000TK.osc";
  const std::vector<uint8_t> r = RegistroPUQ();
  prueba::EscribeFichero(osc, std::string(r.begin(), r.end()));

  std::vector<uint8_t> hdr, cfg, dat;
  EXPECT_EQ(GeneraHDRComtradePUQ(osc.c_str(), &hdr, "QPU1 - Self Powered Relay / 1A · ñ"), 0);
  // The text comes in as UTF-8 and goes out with one octet per character: the middle dot as B7, ñ
  // as F1.
  EXPECT_EQ(std::string(hdr.begin(), hdr.end()), "QPU1 - Self Powered Relay / 1A \xB7 \xF1");
  EXPECT_EQ(GeneraCFGComtradePUQ(osc.c_str(), 4, 16, &cfg, 0.5, 'A'), 0);
  EXPECT_EQ(GeneraDATComtradePUQ(osc.c_str(), 4, 16, &dat), 0);
  for (const char* ext : {".hdr", ".cfg", ".dat"}) EXPECT_FALSE(fs::exists(dir() / (std::string("1700000000TK") + ext)));
  EXPECT_TRUE(fs::exists(osc));
  std::string error;
  const auto l = prueba::comtrade::Lee(std::string(cfg.begin(), cfg.end()), std::string(dat.begin(), dat.end()), &error);
  ASSERT_TRUE(l) << error;
  EXPECT_EQ(l->muestras.size(), 1600u);
  EXPECT_NEAR(l->analogicos[0].a, 0.5, 1e-12);
  const std::string texto(cfg.begin(), cfg.end());
  // The exact line pins what the reader would forgive: twelve decimals in the multiplier, the
  // empty component field and the CR LF ends.
  EXPECT_NE(texto.find("\r\n1,IA,A,,A,0.500000000000,0.0,0.0,-32767,32767,400.000000,1.0,S\r\n"), std::string::npos);
  EXPECT_EQ(texto.substr(texto.size() - 13), "BINARY\r\n1.0\r\n");

  // Arguments missing, a record that is not there.
  EXPECT_EQ(GeneraHDRComtradePUQ(nullptr, &hdr, "x"), -10);
  EXPECT_EQ(GeneraHDRComtradePUQ(osc.c_str(), nullptr, "x"), -10);
  EXPECT_EQ(GeneraHDRComtradePUQ(osc.c_str(), &hdr, nullptr), -10);
  // A missing argument is -5 here but -10 for the header text; for these two generators -10 means
  // that the record could not be read.
  EXPECT_EQ(GeneraCFGComtradePUQ(osc.c_str(), 4, 16, nullptr, 1.0, 'A'), -5);
  EXPECT_EQ(GeneraDATComtradePUQ(nullptr, 4, 16, &dat), -5);
  const fs::path falta = dir() / "falta.osc";
  EXPECT_EQ(GeneraCFGComtradePUQ(falta.c_str(), 4, 16, &cfg, 1.0, 'A'), -10);
  EXPECT_EQ(GeneraDATComtradePUQ(falta.c_str(), 4, 16, &dat), -10);
  // A folder that cannot take the file.
  const fs::path sin_carpeta = dir() / "no_hay" / "1.osc";
  // The record does not exist either, yet the code is that of the file to be written: the header
  // text does not depend on the record.
  EXPECT_EQ(GeneraHDRComtradePUQ(sin_carpeta.c_str(), &hdr, "x"), -20);
}

// A generator's file that cannot all go (a file size limit stands in for a
// full disk, met as the program meets it) fails with its code and leaves
// nothing behind; a file already at its name, and its other link, stay as
// they were, then as after a generator that went.
TEST_F(ConversorPUQ, GeneratorsLeaveAFileAtTheirNameAsItWas) {
  const fs::path osc = dir() / "1700000000TK.osc";
  const std::vector<uint8_t> r = RegistroPUQ();
  prueba::EscribeFichero(osc, std::string(r.begin(), r.end()));
  const fs::path ya = dir() / "1700000000TK.dat";
  prueba::EscribeFichero(ya, "viejo");
  // A second link shares the octets of the file, so writing over it in place would show here even
  // if the name were put back later.
  fs::create_hard_link(ya, dir() / "enlace.dat");
  // The limit and the ignored signal would affect the whole process, so they are set in a child.
  const std::optional<int> codigo = prueba::EnHijoConLimite([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    // The data takes 1600 * 18 = 28800 octets, far over 2000.
    const struct rlimit limite = {2000, 2000};
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
    std::vector<uint8_t> dat;
    // An exit status cannot be negative, so -40 is handed back as 40; 125 above marks a limit that
    // could not be set.
    return -GeneraDATComtradePUQ(osc.c_str(), 4, 16, &dat);
  });
  EXPECT_EQ(codigo, std::optional<int>(40));
  std::vector<uint8_t> dat;
  EXPECT_EQ(GeneraDATComtradePUQ(osc.c_str(), 4, 16, &dat), 0);
  EXPECT_EQ(dat.size(), 1600u * 18u);
  std::vector<std::string> quedan;
  for (const auto& e : fs::directory_iterator(dir())) quedan.push_back(e.path().filename().string());
  // Directory order is not defined, so the names are sorted before comparing. The full list would
  // also show any temporary file left behind.
  std::sort(quedan.begin(), quedan.end());
  EXPECT_EQ(quedan, (std::vector<std::string>{"1700000000TK.dat", "1700000000TK.osc", "enlace.dat"}));
  EXPECT_EQ(prueba::LeeFichero(ya), "viejo");
  EXPECT_EQ(prueba::LeeFichero(dir() / "enlace.dat"), "viejo");
}

// A device as the session layer would give it.
class EquipoPrueba : public AjustesOsciloPUQ {
 public:
  std::string matricula = "QPU1A2B3C4D5";
  // Empty means that the device does not give the setting at all, which is not the same as a value
  // of 0.
  std::optional<float> nominal;
  std::optional<float> tras_lectura;  // the value once the settings are read
  bool lectura_bien = true;
  int lecturas = 0;

  std::string Matricula() const override { return matricula; }
  bool ValorAjuste(const char* acronimo, float* valor) override {
    // Answers to this one name only, so a request under any other name fails as a missing setting
    // does.
    if (std::string(acronimo) != "IAJSNOMINAL_IABC" || !nominal) return false;
    *valor = *nominal;
    return true;
  }
  bool PideAjustes() override {
    ++lecturas;
    // A failed reading leaves the old value in place.
    if (lectura_bien && tras_lectura) nominal = tras_lectura;
    return lectura_bien;
  }
};

TEST(PreparaOsciloPUQ, RatedCurrentSelectsMultiplierAndText) {
  struct Caso {
    std::optional<float> nominal;
    std::optional<float> tras_lectura;
    bool lectura_bien;
    int resultado;
    double multiplicador;
    const char* texto;
    int lecturas;
  };
  const double m1 = 0.0014550417195582693;
  const double m5 = 0.007167693199794431;
  // Values near 1 or 5 count as that rating, and 2.0 is unknown but still gets the 5 A multiplier.
  // Values of 0 and 0.05 count as not read yet and cause one reading of the settings. A setting
  // that is not given fails with -20 without a reading, and a failed reading gives -25.
  const Caso casos[] = {
      {1.0f, {}, true, 0, m1, "QPU1 - Self Powered Relay / 1A", 0},
      {1.05f, {}, true, 0, m1, "QPU1 - Self Powered Relay / 1A", 0},
      {5.0f, {}, true, 0, m5, "QPU1 - Self Powered Relay / 5A", 0},
      {4.8f, {}, true, 0, m5, "QPU1 - Self Powered Relay / 5A", 0},
      {2.0f, {}, true, 0, m5, "QPU1 - Self Powered Relay / unknown", 0},
      {0.0f, 1.0f, true, 0, m1, "QPU1 - Self Powered Relay / 1A", 1},
      {0.05f, 5.0f, true, 0, m5, "QPU1 - Self Powered Relay / 5A", 1},
      {0.0f, {}, true, 0, m5, "QPU1 - Self Powered Relay / unknown", 1},
      {0.0f, {}, false, -25, 0.0, "QPU1", 1},
      {{}, {}, true, -20, 0.0, "QPU1", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << (c.nominal ? *c.nominal : -1.0f));
    EquipoPrueba equipo;
    equipo.nominal = c.nominal;
    equipo.tras_lectura = c.tras_lectura;
    equipo.lectura_bien = c.lectura_bien;
    // Neither starting value is a possible result, so the checks show that both outputs are set on
    // failure too: multiplier 0 and the first four characters of the device's matricula.
    double m = -1.0;
    std::string texto = "previo";
    EXPECT_EQ(PreparaOsciloPUQ(&equipo, &m, &texto), c.resultado);
    EXPECT_EQ(m, c.multiplicador);
    EXPECT_EQ(texto, c.texto);
    EXPECT_EQ(equipo.lecturas, c.lecturas);
  }
  double m = -1.0;
  std::string texto = "previo";
  EXPECT_EQ(PreparaOsciloPUQ(nullptr, &m, &texto), -10);
  // With no device there is nothing to take a name from, so the text is emptied rather than left
  // as it was.
  EXPECT_EQ(m, 0.0);
  EXPECT_EQ(texto, "");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
