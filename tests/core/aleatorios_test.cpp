/*
 * Checks the random-value helpers, which all draw from the C library's one std::rand state.
 * Because of that, the number and order of draws matter as much as the values. Some tests reseed,
 * draw with std::rand themselves, reseed again and expect the helper to give the same result.
 * Others draw many times and compare the set of values seen with the permitted one. Requests that
 * cannot be met are checked through the message boxes the test host records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/aleatorios.h"
#include "tests/support/test_support.h"

namespace {

// The fixed seed makes the many-draw loops give the same values on every run, so they cannot fail
// by chance now and then.
class Aleatorios : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    std::srand(1234);
  }
  void TearDown() override {
    // Seed 1 is the state of a program that never called srand, so later tests in the process do
    // not inherit this sequence.
    std::srand(1);
    PruebaConEntorno::TearDown();
  }
};

// The layout of an enumerated setting's option: value and 128-byte text.
struct Opcion {
  int32_t valor;
  char texto[128];
};

TEST_F(Aleatorios, EqualLimitsGiveTheLimitWithoutDrawing) {
  std::srand(7);
  const int primero = std::rand();
  std::srand(7);
  EXPECT_EQ(AleatorioEntre(5, 5), 5);
  EXPECT_EQ(AleatorioEntrePaso(-3, -3, 2), -3);
  // Had either call drawn, this would be the second value after seed 7, not the first.
  EXPECT_EQ(std::rand(), primero);
}

// A simulated session repeats its values run after run: the draws follow the
// generator's sequence.
TEST_F(Aleatorios, DrawsFollowTheGeneratorSequence) {
  std::srand(99);
  const int r1 = std::rand(), r2 = std::rand(), r3 = std::rand(), r4 = std::rand();
  std::srand(99);
  // Each helper must take exactly one draw: an extra or missing one shifts every expectation below
  // it.
  EXPECT_EQ(AleatorioEntre(10, 19), 10 + r1 % 10);
  // With r2 % 100 = 38, 38 % 7 = 3 is taken off, giving 35.
  EXPECT_EQ(AleatorioEntrePaso(0, 99, 7), r2 % 100 - (r2 % 100) % 7);
  EXPECT_EQ(AleatorioUnoDe(3), r3 % 3 == 0);
  char texto[8];
  VersionAleatoria(texto, sizeof texto);
  char esperado[8];
  // r4 = 4725 gives 725 / 100 = 7 and 25, so "07.25".
  std::snprintf(esperado, sizeof esperado, "%02d.%02d", r4 % 1000 / 100, r4 % 100);
  EXPECT_STREQ(texto, esperado);
}

TEST_F(Aleatorios, DrawsStayInsideTheLimitsAndReachThemAll) {
  std::set<int32_t> vistos;
  for (int i = 0; i < 500; ++i) vistos.insert(AleatorioEntre(-2, 2));
  EXPECT_EQ(vistos, (std::set<int32_t>{-2, -1, 0, 1, 2}));
}

// The whole 32-bit range holds 2^32 values: worked out in 32 bits it overflows.
TEST_F(Aleatorios, FullIntegerRangeDoesNotOverflow) {
  std::srand(5);
  const int r = std::rand();
  std::srand(5);
  // The range is wider than any draw, so the modulo leaves r whole; the sum is made in 64 bits.
  EXPECT_EQ(AleatorioEntre(INT32_MIN, INT32_MAX), static_cast<int64_t>(INT32_MIN) + r);
  for (int i = 0; i < 50; ++i) {
    // Offsets 0 to 10 round down to 0, 4 or 8, so the maximum itself never comes out.
    const int32_t v = AleatorioEntrePaso(INT32_MAX - 10, INT32_MAX, 4);
    EXPECT_TRUE(v == INT32_MAX - 10 || v == INT32_MAX - 6 || v == INT32_MAX - 2) << v;
  }
}

TEST_F(Aleatorios, StepRoundsTheDrawDownToTheGrid) {
  std::set<int32_t> con_paso, sin_paso;
  for (int i = 0; i < 300; ++i) {
    con_paso.insert(AleatorioEntrePaso(10, 20, 5));
    sin_paso.insert(AleatorioEntrePaso(10, 20, 0));  // step 0 leaves the draw as it is
  }
  // 14 falls to 10 and 19 to 15; only a draw of exactly 20 gives 20.
  EXPECT_EQ(con_paso, (std::set<int32_t>{10, 15, 20}));
  EXPECT_EQ(sin_paso.size(), 11u);
  EXPECT_EQ(*sin_paso.begin(), 10);
  EXPECT_EQ(*sin_paso.rbegin(), 20);
}

TEST_F(Aleatorios, OneInN) {
  int verdaderos = 0;
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(AleatorioUnoDe(1));
    verdaderos += AleatorioUnoDe(2) ? 1 : 0;
  }
  EXPECT_GT(verdaderos, 50);
  EXPECT_LT(verdaderos, 150);
}

TEST_F(Aleatorios, PicksFromListsOptionsAndTexts) {
  const float lista[] = {1.5f, -2.0f, 7.25f};
  Opcion opciones[3] = {{10, "diez"}, {-4, "menos cuatro"}, {300, "trescientos"}};
  std::set<float> de_lista;
  std::set<int32_t> de_tabla;
  std::set<char> caracteres;
  for (int i = 0; i < 200; ++i) {
    de_lista.insert(AleatorioDeLista(3, lista));
    de_tabla.insert(AleatorioDeTabla(3, opciones));
    caracteres.insert(CaracterAleatorio("xyz"));
  }
  EXPECT_EQ(de_lista, (std::set<float>{1.5f, -2.0f, 7.25f}));
  EXPECT_EQ(de_tabla, (std::set<int32_t>{10, -4, 300}));
  EXPECT_EQ(caracteres, (std::set<char>{'x', 'y', 'z'}));
  EXPECT_TRUE(host().boxes().empty());
}

// Inputs the generator cannot draw from: each is reported once and gives a
// usable value instead of a division by zero or a value outside the limits.
TEST_F(Aleatorios, ImpossibleRequestsAreReportedAndGiveASafeValue) {
  struct Caso {
    const char* nombre;
    long long (*llamada)();
    long long esperado;
    const char* asercion;
  };
  // Limits 5 and 4 make the count of values max - min + 1 zero, a division by zero if used.
  // Results are widened to long long so that one column holds integers, booleans, floats and
  // characters.
  const Caso casos[] = {
      {"min above max by one", [] { return (long long)AleatorioEntre(5, 4); }, 5, "max > min"},
      {"min above max", [] { return (long long)AleatorioEntre(INT32_MAX, INT32_MIN); }, INT32_MAX, "max > min"},
      {"step, min above max", [] { return (long long)AleatorioEntrePaso(20, 10, 5); }, 20, "max > min"},
      {"one in 0", [] { return (long long)AleatorioUnoDe(0); }, 1, "denom >= 1"},
      {"one in -5", [] { return (long long)AleatorioUnoDe(-5); }, 1, "denom >= 1"},
      {"empty list", [] { return (long long)AleatorioDeLista(0, nullptr); }, 0, "n >= 1"},
      {"negative list", [] {
         // A real element, 3, tells the expected 0 apart from a read of the list.
         const float v[] = {3.0f};
         return (long long)AleatorioDeLista(-1, v);
       }, 0, "n >= 1"},
      {"empty table", [] { return (long long)AleatorioDeTabla(0, static_cast<const Opcion*>(nullptr)); }, 0, "n >= 1"},
      {"empty text", [] { return (long long)CaracterAleatorio(""); }, 0, "len > 0"},
  };
  for (const auto& c : casos) {
    // Empties the record so that the count below covers this case alone.
    host().Clear();
    EXPECT_EQ(c.llamada(), c.esperado) << c.nombre;
    const auto cajas = TextosCajas();
    ASSERT_EQ(cajas.size(), 1u) << c.nombre;
    EXPECT_NE(cajas[0].find(std::string("Aserción fallida: ") + c.asercion), std::string::npos)
        << c.nombre << ": " << cajas[0];
  }
}

// Step 0 becomes a hundredth of the range: 1.00, 1.01, ... 1.99, never 2.
TEST_F(Aleatorios, DecimalWithoutStepDrawsHundredthsBelowTheMaximum) {
  std::set<long> centesimas;
  for (int i = 0; i < 2000; ++i) {
    const float v = AleatorioDecimal(1.0f, 2.0f, 0.0f);
    // A float cannot hold 1.01 exactly, so values are counted as whole hundredths.
    const long c = std::lround(v * 100.0);
    EXPECT_NEAR(v, c / 100.0, 1e-5) << v;
    centesimas.insert(c);
  }
  EXPECT_EQ(*centesimas.begin(), 100);
  EXPECT_EQ(*centesimas.rbegin(), 199);
  EXPECT_GT(centesimas.size(), 90u);
}

TEST_F(Aleatorios, DecimalKeepsToTheGridWithAtMostFiveDecimals) {
  std::set<float> vistos;
  for (int i = 0; i < 300; ++i) {
    const float v = AleatorioDecimal(-0.5f, 0.5f, 0.25f);
    vistos.insert(v);
    char texto[64];
    std::snprintf(texto, sizeof texto, "%f", static_cast<double>(v));
    // "%f" prints six decimals, so a final 0 means at most five are used.
    EXPECT_EQ(texto[std::strlen(texto) - 1], '0') << texto;
  }
  // The range holds 1.0 / 0.25 = 4 steps, numbered 0 to 3, so 0.5 is left out. These values are
  // exact in binary and can be compared directly.
  EXPECT_EQ(vistos, (std::set<float>{-0.5f, -0.25f, 0.0f, 0.25f}));
  // Steps in the sixth decimal are lost.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(AleatorioDecimal(0.0f, 0.00001f, 0.000001f), 0.0f);
}

TEST_F(Aleatorios, DecimalWithNoGridGivesTheMinimum) {
  struct Caso {
    float minimo, maximo, paso;
  };
  const Caso casos[] = {
      {3.0f, 3.0f, 0.0f},   // no range, no step: 0/0
      {3.0f, 3.0f, 0.5f},   // less than one step
      {5.0f, 1.0f, 1.0f},   // limits the wrong way round
  };
  for (const auto& c : casos) {
    EXPECT_EQ(AleatorioDecimal(c.minimo, c.maximo, c.paso), c.minimo)
        << c.minimo << " " << c.maximo << " " << c.paso;
  }
}

TEST_F(Aleatorios, VersionTextsRunFrom0000To0999) {
  for (int i = 0; i < 300; ++i) {
    char texto[8] = "xxxxxxx";
    VersionAleatoria(texto, sizeof texto);
    // Stops the test before the fixed positions are read if the length is wrong; the x filling
    // exposes a missing terminator.
    ASSERT_EQ(std::strlen(texto), 5u) << texto;
    EXPECT_EQ(texto[0], '0');
    EXPECT_EQ(texto[2], '.');
  }
  char corto[3];
  VersionAleatoria(corto, sizeof corto);
  // Three bytes leave room for two characters and the terminator.
  EXPECT_EQ(std::strlen(corto), 2u);
}

}  // namespace
