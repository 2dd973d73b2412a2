/*
 * Checks the text bag CBolsa and the keyed table CClaveCadena, mainly how they grow, look texts up
 * and behave when memory runs short. A text in the bag takes its length plus a terminator, so the
 * expected offsets can be added up by hand. Shortage is simulated with FijaLimiteMemoria, whose
 * limit outlives the object under test, so the fixture lifts it after each test. The boxes
 * gathered by the base fixture show when a failure was reported.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/bolsa.h"
#include "core/clave_cadena.h"
#include "core/formato.h"
#include "core/memoria.h"
#include "tests/support/test_support.h"

namespace {

class Bolsa : public prueba::PruebaConEntorno {
 protected:
  void TearDown() override {
    // A failed ASSERT leaves a test before its own reset, and the limit would then carry over into
    // the next test. Zero means no limit.
    FijaLimiteMemoria(0);
    PruebaConEntorno::TearDown();
  }
};

TEST_F(Bolsa, OffsetsFollowTheLengthsAndTextsAreFoundByIndexOffsetAndValue) {
  CBolsa bolsa;
  EXPECT_EQ(bolsa.BuscaCadena("abc"), -1);  // empty bag
  EXPECT_EQ(bolsa.AnadeCadena("abc"), 0);
  EXPECT_EQ(bolsa.AnadeCadena(""), 4);  // len + 1
  EXPECT_EQ(bolsa.AnadeCadena("abc"), 5);
  EXPECT_EQ(bolsa.AnadeCadena("xyz"), 9);
  EXPECT_EQ(bolsa.Numero(), 4);
  // 4 + 1 + 4 + 4 bytes: the repeated "abc" is stored again, not shared with the first.
  EXPECT_EQ(bolsa.BytesUsados(), 13);
  EXPECT_STREQ(bolsa.ObtenCadena(3), "xyz");
  EXPECT_STREQ(bolsa.ObtenCadenaOffset(9), "xyz");
  EXPECT_STREQ(bolsa.ObtenCadena(1), "");
  EXPECT_EQ(bolsa.BuscaCadena("abc"), 0);  // the first of two equal texts
  EXPECT_EQ(bolsa.BuscaCadena(""), 1);
  EXPECT_EQ(bolsa.BuscaCadena("xyz"), 3);
  EXPECT_EQ(bolsa.BuscaCadena("ABC"), -1);
  // A search that finds nothing is an ordinary answer, so the -1 results above must not raise a
  // box.
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(Bolsa, GrowsInStepsOfAThousandBytesAndTenOffsets) {
  CBolsa bolsa;
  bolsa.AnadeCadena("a");
  EXPECT_EQ(bolsa.CapacidadBuffer(), 1000);
  EXPECT_EQ(bolsa.CapacidadOffsets(), 10);
  // Nine more texts fill the ten offsets exactly; growth must wait for the eleventh.
  for (int i = 1; i < 10; ++i) bolsa.AnadeCadena("a");
  EXPECT_EQ(bolsa.CapacidadOffsets(), 10);
  bolsa.AnadeCadena("a");
  EXPECT_EQ(bolsa.CapacidadOffsets(), 20);
  bolsa.AnadeCadena(std::string(980, 'b').c_str());  // 22 + 981 bytes: one more step
  EXPECT_EQ(bolsa.CapacidadBuffer(), 2000);
}

TEST_F(Bolsa, TextLongerThanTheGrowthStepIsKeptWhole) {
  CBolsa bolsa;
  bolsa.AnadeCadena("x");
  const std::string larga(5000, 'L');
  EXPECT_EQ(bolsa.AnadeCadena(larga.c_str()), 2);
  EXPECT_EQ(bolsa.ObtenCadena(1), larga);
  // 2 + 5001 = 5003 bytes are needed, rounded up to the next whole thousand.
  EXPECT_EQ(bolsa.CapacidadBuffer(), 6000);
  EXPECT_EQ(bolsa.AnadeCadena("y"), 5003);
  EXPECT_STREQ(bolsa.ObtenCadena(2), "y");
}

TEST_F(Bolsa, FailedGrowthKeepsEveryTextAndSaysSo) {
  CBolsa bolsa;
  bolsa.AnadeCadena("primera");
  bolsa.AnadeCadena("segunda");
  FijaLimiteMemoria(1000);
  // 16 bytes are in use and 1201 more are needed, so the buffer would have to grow to 2000, above
  // the limit of 1000.
  EXPECT_EQ(bolsa.AnadeCadena(std::string(1200, 'z').c_str()), -1);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Falta memoria"});
  EXPECT_EQ(bolsa.Numero(), 2);
  EXPECT_STREQ(bolsa.ObtenCadena(0), "primera");
  EXPECT_STREQ(bolsa.ObtenCadena(1), "segunda");
  FijaLimiteMemoria(0);
  // Offset 16 is 8 + 8, right after "segunda": the refused text used up neither bytes nor an
  // index.
  EXPECT_EQ(bolsa.AnadeCadena("tercera"), 16);
  EXPECT_EQ(bolsa.BuscaCadena("tercera"), 2);
}

TEST_F(Bolsa, IndexOrOffsetOutsideTheBagIsReportedAndGivesNothing) {
  CBolsa bolsa;
  bolsa.AnadeCadena("abc");
  EXPECT_EQ(bolsa.ObtenCadena(1), nullptr);
  EXPECT_EQ(bolsa.ObtenCadena(-1), nullptr);
  EXPECT_EQ(bolsa.ObtenCadenaOffset(-1), nullptr);
  // The bag holds 4 bytes, at offsets 0 to 3, so 4 is the first one outside.
  EXPECT_EQ(bolsa.ObtenCadenaOffset(4), nullptr);
  auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 4u);
  // Boxes come in call order, so the third belongs to ObtenCadenaOffset(-1).
  EXPECT_NE(cajas[2].find("Aserción fallida: offset_cadena>=0"), std::string::npos);
}

TEST_F(Bolsa, KeyLookupWithAndWithoutCase) {
  CClaveCadena tabla;
  ASSERT_TRUE(tabla.Anade("ABC", "/p/abc.prp", "Modelo ABC", 214, 1, 2));
  // Keys that differ only in case are separate entries; a search that ignores case gets the one
  // added first, as "aBc" does below.
  ASSERT_TRUE(tabla.Anade("abc", "/p/otro.prp", "Otro", 7, 0, 0));
  ASSERT_TRUE(tabla.Anade("DEF", "/p/Def.prp", "Modelo DEF", 0, 0, 0));
  struct Caso {
    const char* clave;
    int sin_mayusculas;
    const char* cadena;
  } casos[] = {
      {"ABC", 0, "/p/abc.prp"}, {"abc", 0, "/p/otro.prp"}, {"aBc", 1, "/p/abc.prp"},
      {"aBc", 0, nullptr},      {"def", 1, "/p/Def.prp"},  {"XYZ", 1, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.clave);
    const char* cadena = tabla.ObtenCadena(c.clave, c.sin_mayusculas);
    if (c.cadena == nullptr) {
      EXPECT_EQ(cadena, nullptr);
    } else {
      EXPECT_STREQ(cadena, c.cadena);
    }
  }
  EXPECT_STREQ(tabla.ObtenClave("/P/DEF.PRP", 1), "DEF");
  EXPECT_EQ(tabla.ObtenClave("/P/DEF.PRP", 0), nullptr);
  EXPECT_STREQ(tabla.ObtenNombre("ABC"), "Modelo ABC");
  EXPECT_EQ(tabla.ObtenNombre("Abc"), nullptr);
  EXPECT_EQ(tabla.ObtenVersion("ABC"), 214);
  // An unknown key gives 0, the same as "DEF", which was stored with version 0; the version alone
  // can't tell them apart.
  EXPECT_EQ(tabla.ObtenVersion("nada"), 0);
  EXPECT_EQ(tabla.ObtenNombre("nada"), nullptr);
  auto e = tabla.ObtenEntrada(0);
  EXPECT_EQ(e.tiempo_bajo, 1u);
  EXPECT_EQ(e.tiempo_alto, 2u);
}

TEST_F(Bolsa, EleventhEntryGrowsTheArraysToTwentyAndEmptyingAllowsNewEntries) {
  CClaveCadena tabla;
  for (int i = 0; i < 10; ++i) {
    std::string k = Formato("K%d", i);
    tabla.Anade(k.c_str(), ("C" + k).c_str(), ("N" + k).c_str(), i, 0, 0);
  }
  EXPECT_EQ(tabla.Capacidad(), 10);
  tabla.Anade("K10", "CK10", "NK10", 10, 0, 0);
  EXPECT_EQ(tabla.Capacidad(), 20);
  // Reads back all eleven, since growth must carry over the ten entries added before it.
  for (int i = 0; i <= 10; ++i) {
    std::string k = Formato("K%d", i);
    EXPECT_EQ(tabla.ObtenCadena(k.c_str(), 0), "C" + k);
    EXPECT_EQ(tabla.ObtenVersion(k.c_str()), i);
  }
  tabla.Vacia();
  EXPECT_EQ(tabla.Numero(), 0);
  // Emptying also gives up the capacity, so the next entry starts again from a first step of ten.
  EXPECT_EQ(tabla.Capacidad(), 0);
  EXPECT_EQ(tabla.ObtenCadena("K1", 0), nullptr);
  ASSERT_TRUE(tabla.Anade("nueva", "n", "N", 3, 0, 0));
  EXPECT_STREQ(tabla.ObtenCadena("NUEVA", 1), "n");
  EXPECT_EQ(tabla.Capacidad(), 10);
}

TEST_F(Bolsa, EntryThatFindsNoMemoryIsRefusedAndTheTableStaysWhole) {
  CClaveCadena tabla;
  for (int i = 0; i < 10; ++i) tabla.Anade(Formato("K%d", i).c_str(), "c", "n", i, 0, 0);
  FijaLimiteMemoria(100);  // 20 offsets (80 bytes) fit, 20 times (160 bytes) do not
  EXPECT_FALSE(tabla.Anade("K10", "c", "n", 10, 0, 0));
  auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_NE(cajas[0].find("Aserción fallida: p_time_write!=NULL"), std::string::npos);
  // Some arrays may already have grown when a later one fails, so the count must not include the
  // refused entry.
  EXPECT_EQ(tabla.Numero(), 10);
  EXPECT_EQ(tabla.ObtenCadena("K10", 0), nullptr);
  EXPECT_EQ(tabla.ObtenVersion("K9"), 9);
  FijaLimiteMemoria(0);
  EXPECT_TRUE(tabla.Anade("K10", "c", "n", 10, 0, 0));
  EXPECT_EQ(tabla.ObtenVersion("K10"), 10);
}

}  // namespace
