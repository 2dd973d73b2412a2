// The records of the ".osc" file, octet for octet: most significant octet
// first, reals widened to 64 bits, texts behind their 32-bit length.

#include "comms/fichero_osc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

using prueba::Hex;

namespace {

TEST(FicheroOsc, HeaderIsTwentyNineOctetsWithTheTextLengthAndNocTwice) {
  CABECERA_OSC c;
  c.noc = 3;
  c.n_marcas = 2;
  c.noe = 30000;
  c.intervalo = 1389;
  c.frecuencia = 60;
  const std::vector<uint8_t> b = CodificaCabeceraOsc(c);
  EXPECT_EQ(b.size(), 29u);
  EXPECT_EQ(Hex(b),
            "00 00 00 03 4f 53 43 3f f0 00 00 00 00 00 00 00 03 00 02 75 30 05 6d 00 3c 00 00 00 03");
  // Before the tags are known the count is 0xFFFF; the collection writes 0 then.
  EXPECT_EQ(Hex(CodificaCabeceraOsc(CABECERA_OSC{})).substr(51, 5), "ff ff");
}

TEST(FicheroOsc, TagsChannelHeaderAndSamples) {
  const MARCA_OSC marcas[] = {{0, 5, 2}, {40, 6, 1}, {0, 0, 0}};
  EXPECT_EQ(Hex(CodificaMarcasOsc(marcas, 3)), "00 00 05 02 00 28 06 01 00 00 00 00");
  EXPECT_TRUE(CodificaMarcasOsc(nullptr, 3).empty());

  const std::vector<uint8_t> canal = CodificaCabeceraCanalOsc("IA  ", "A  ", 1.0f, 2.0f, 0.5f, 30000);
  EXPECT_EQ(canal.size(), 43u);
  EXPECT_EQ(Hex(canal),
            "00 00 00 04 49 41 20 20 00 00 00 03 41 20 20 "
            "3f f0 00 00 00 00 00 00 40 00 00 00 00 00 00 00 3f e0 00 00 00 00 00 00 "
            "00 00 75 30");
  // A 32-bit real widened keeps its value exactly.
  const std::vector<uint8_t> decimo = CodificaCabeceraCanalOsc("", "", 0.1f, 0, 0, 0);
  EXPECT_EQ(Hex(std::vector<uint8_t>(decimo.begin() + 8, decimo.begin() + 16)), "3f b9 99 99 a0 00 00 00");

  const int16_t muestras[] = {1, -1, 0x1234, -32768};
  EXPECT_EQ(Hex(CodificaMuestrasOsc(muestras, 4)), "00 01 ff ff 12 34 80 00");
}

TEST(FicheroOsc, WritersPutEachRecordWholeInTheFile) {
  std::FILE* fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  CABECERA_OSC c;
  c.noc = 1;
  c.n_marcas = 0;
  c.noe = 2;
  c.intervalo = 1250;
  const int16_t muestras[] = {7, 8};
  EXPECT_TRUE(EscribeCabeceraOsc(fp, c));
  EXPECT_TRUE(EscribeMarcasOsc(fp, nullptr, 0));
  EXPECT_TRUE(EscribeCabeceraCanalOsc(fp, "VA  ", "V  ", 1, 1, 1, 2));
  EXPECT_TRUE(EscribeMuestrasOsc(fp, muestras, 2));
  EXPECT_EQ(std::ftell(fp), 29 + 43 + 4);
  std::rewind(fp);
  std::vector<uint8_t> leido(76);
  ASSERT_EQ(std::fread(leido.data(), 1, leido.size(), fp), leido.size());
  EXPECT_EQ(Hex(std::vector<uint8_t>(leido.end() - 8, leido.end())), "00 00 00 02 00 07 00 08");
  std::fclose(fp);

  EXPECT_FALSE(EscribeCabeceraOsc(nullptr, c));
  // A file open for reading only takes nothing.
  std::FILE* solo_lectura = std::fopen("/dev/null", "rb");
  ASSERT_NE(solo_lectura, nullptr);
  EXPECT_FALSE(EscribeMuestrasOsc(solo_lectura, muestras, 2));
  std::fclose(solo_lectura);
}

}  // namespace
