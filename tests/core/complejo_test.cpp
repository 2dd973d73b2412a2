/*
 * Checks complex numbers from text input to the operations that end the process. Reading runs
 * through a helper that borrows std::cout so the prompt can be compared as text. Parsing and
 * equality are compared exactly, while computed results go through an absolute tolerance of 1e-12.
 * Operations with no value run in a child process, because they finish it with exit code 1.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "core/complejo.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads one complex number from the text; the prompt goes to the returned
// standard-output text.
std::string Lee(const std::string& texto, Complejo& z, bool& correcto) {
  // The prompt goes to std::cout, so its buffer is swapped during the extraction and put back
  // before returning; otherwise std::cout would keep pointing at the destroyed buffer of this
  // local stream.
  std::ostringstream salida;
  std::streambuf* anterior = std::cout.rdbuf(salida.rdbuf());
  std::istringstream entrada(texto);
  // Only a failed extraction makes this false: reaching the end of the text, as with "3", still
  // counts as correct.
  correcto = static_cast<bool>(entrada >> z);
  std::cout.rdbuf(anterior);
  return salida.str();
}

void ExpectCerca(const Complejo& z, double re, double im) {
  EXPECT_NEAR(z.re, re, 1e-12) << z.re << " " << z.im;
  EXPECT_NEAR(z.im, im, 1e-12) << z.re << " " << z.im;
}

TEST(Complejos, ReadsTheThreeFormsAndRefusesAnUnclosedOne) {
  struct Caso {
    const char* texto;
    bool correcto;
    double re, im;  // z starts as (9, 9): a refused form leaves it so
  };
  const Caso casos[] = {
      {"(1.5, -2)", true, 1.5, -2},
      {"  (0.25,4)", true, 0.25, 4},
      {"(7)", true, 7, 0},
      {"3", true, 3, 0},
      {"-2.5e1 tail", true, -25, 0},
      {"(1, 2", false, 9, 9},
      {"(1 2)", false, 9, 9},
      {"(1, 2]", false, 9, 9},
      {"", false, 9, 9},
      {"x", false, 9, 9},
  };
  for (const auto& c : casos) {
    Complejo z(9, 9);
    bool correcto = false;
    // The prompt is expected for refused and empty texts too, so it is written before the input is
    // judged.
    EXPECT_EQ(Lee(c.texto, z, correcto), "(real, imag): ") << c.texto;
    EXPECT_EQ(correcto, c.correcto) << c.texto;
    EXPECT_EQ(z, Complejo(c.re, c.im)) << c.texto;
  }
}

TEST(Complejos, WritesBothParts) {
  std::ostringstream salida;
  salida << Complejo(1.5, -2) << Complejo(3);
  EXPECT_EQ(salida.str(), "(1.5, -2)(3, 0)");
}

TEST(Complejos, EqualityIsExactOrderGoesByModulus) {
  EXPECT_TRUE(Complejo(1, 2) == Complejo(1, 2));
  EXPECT_TRUE(Complejo(1, 2) != Complejo(2, 1));
  EXPECT_FALSE(Complejo(1, 2) == Complejo(2, 1));
  // 3 + 4i has modulus 5, 4 + 2i about 4.47.
  EXPECT_TRUE(Complejo(3, 4) > Complejo(4, 2));
  EXPECT_TRUE(Complejo(4, 2) < Complejo(3, 4));
  EXPECT_FALSE(Complejo(3, 4) < Complejo(4, 2));
  // Equal moduli, different numbers: neither less nor greater.
  EXPECT_TRUE(Complejo(3, 4) <= Complejo(0, 5));
  // Both moduli are 5, so <= and >= hold although the numbers differ; they cannot stand in for ==.
  EXPECT_TRUE(Complejo(3, 4) >= Complejo(-5, 0));
  EXPECT_FALSE(Complejo(3, 4) > Complejo(0, -5));
}

TEST(Complejos, Arithmetic) {
  ExpectCerca(Complejo(1, 2) + Complejo(3, -5), 4, -3);
  ExpectCerca(Complejo(1, 2) - Complejo(3, -5), -2, 7);
  // (3 - 8) + (4 + 6)i = -5 + 10i; the division below undoes this product.
  ExpectCerca(Complejo(1, 2) * Complejo(3, 4), -5, 10);
  ExpectCerca(Complejo(-5, 10) / Complejo(3, 4), 1, 2);
  ExpectCerca(Complejo(1) / Complejo(0, 1), 0, -1);
}

TEST(Complejos, ElementaryFunctions) {
  ExpectCerca(polar(2, kPi / 2), 0, 2);
  ExpectCerca(exp(Complejo(0, kPi)), -1, 0);
  ExpectCerca(log(Complejo(-1, 0)), 0, kPi);
  ExpectCerca(log(Complejo(0, std::exp(1.0))), 1, kPi / 2);
  ExpectCerca(pow(Complejo(0, 1), 2), -1, 0);
  // The exponent is chosen to cancel the logarithm of the base: exp(i * pi / ln 2 * ln 2) = exp(i
  // * pi) = -1.
  ExpectCerca(pow(Complejo(2, 0), Complejo(0, kPi / std::log(2.0))), -1, 0);
  // A zero exponent gives 1 even for a zero base, while zero to the power 2 stops the program, so
  // the exponent has to be looked at first.
  ExpectCerca(pow(Complejo(0), 0), 1, 0);
  ExpectCerca(pow(Complejo(5, -3), 0), 1, 0);
  ExpectCerca(sqrt(Complejo(-4)), 0, 2);
  ExpectCerca(sqrt(Complejo(3, 4)), 2, 1);

  // sin iy = i sinh y, cos iy = cosh y; the hyperbolic ones the other way.
  ExpectCerca(sin(Complejo(0, 1)), 0, std::sinh(1.0));
  ExpectCerca(cos(Complejo(0, 1)), std::cosh(1.0), 0);
  ExpectCerca(sinh(Complejo(0, kPi / 2)), 0, 1);
  ExpectCerca(cosh(Complejo(0, kPi)), -1, 0);
  const Complejo z(0.3, -0.7);
  const Complejo s = sin(z), c = cos(z);
  ExpectCerca(s * s + c * c, 1, 0);
  ExpectCerca(tan(z) * c, s.re, s.im);
  const Complejo sh = sinh(z), ch = cosh(z);
  ExpectCerca(ch * ch - sh * sh, 1, 0);
  ExpectCerca(tanh(z) * ch, sh.re, sh.im);
}

// The death test reads the child's error stream: the child sends its
// standard output there and its own error stream to a scratch file, so only
// a message on standard output is seen.
void SalidaAlFlujoDeErrores() {
  // Text still buffered would otherwise come out after the descriptors change and mix with the
  // message being matched.
  std::fflush(stdout);
  std::fflush(stderr);
  // The error descriptor is copied first because the first dup2 replaces it; standard output then
  // receives the copy.
  const int errores = dup(STDERR_FILENO);
  std::FILE* nulo = std::tmpfile();
  if (errores < 0 || nulo == nullptr) return;
  dup2(fileno(nulo), STDERR_FILENO);
  dup2(errores, STDOUT_FILENO);
}

// The pattern is anchored at both ends, so one message and nothing else may appear. The message is
// part of a regular expression, hence the escaped parentheses in its uses.
#define EXPECT_STOP(expr, mensaje)                                                            \
  EXPECT_EXIT(                                                                                \
      {                                                                                       \
        SalidaAlFlujoDeErrores();                                                             \
        (void)(expr);                                                                         \
      },                                                                                      \
      ::testing::ExitedWithCode(1), "^\aerror: " mensaje "\n$")

TEST(ComplejosDeathTest, OperationsWithNoValueStopTheProgram) {
  EXPECT_STOP(Complejo(1, 1) / Complejo(0, 0), "división por cero");
  EXPECT_STOP(log(Complejo(0, 0)), "log\\(0\\)");
  EXPECT_STOP(pow(Complejo(0, 0), 2), "en pow\\(z, e\\), z = 0");
  // The text names pow because the square root is taken through it, so zero stops sqrt as well.
  EXPECT_STOP(sqrt(Complejo(0, 0)), "en pow\\(z, e\\), z = 0");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
#undef EXPECT_STOP
