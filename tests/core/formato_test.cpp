/*
 * Pins down two rules for format strings: when two of them take the same arguments, and how text
 * that is not a format gets shown. Both rules are checked through tables of cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/formato.h"

namespace {

TEST(Formato, FormatsLongTextsWhole) {
  std::string largo(5000, 'x');
  EXPECT_EQ(Formato("[%s]", largo.c_str()), "[" + largo + "]");
  EXPECT_EQ(Formato("%d-%s", 4, "a"), "4-a");
}

TEST(Formato, SpecifierComparison) {
  struct Caso {
    const char* a;
    const char* b;
    bool iguales;
  };
  // Literal text, width and precision do not count, so "%d" matches "%5i". The number, order and
  // length modifiers of the conversions do, and "*" differs because it takes an extra argument.
  const Caso casos[] = {
      {"tkMsgFILE%sLINE%d", "Fichero %s, línea %d", true},
      {"tkMsgFILE%sLINE%d", "Línea %d, fichero %s", false},  // order matters
      {"%d", "%5i", true},
      {"%x", "%08lx", false},  // length modifier differs
      {"%lx", "%08lx", true},
      {"%f", "%.2f", true},
      {"%s", "%s %s", false},
      {"100%%", "cien por cien", true},
      {"%d", "%n", false},
      {"%d", "%", false},
      {"%*d", "%d", false},
      {"sin formato", "", true},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(MismosEspecificadores(c.a, c.b), c.iguales) << c.a << " / " << c.b;
  }
}

// Texts from files are never formats: "%%" shows as "%", any conversion is
// kept as written.
TEST(Formato, TextsFromFilesAreShownAsTheyAre) {
  struct Caso {
    const char* texto;
    const char* esperado;
  };
  // Percent signs pair from the left: "%%%" gives one "%" for the pair and keeps the odd one.
  const Caso casos[] = {
      {"%", "%"},   {"%%", "%"},      {"%d", "%d"},       {"100 %% x", "100 % x"}, {"%s%n", "%s%n"},
      {"", ""},     {"kV", "kV"},     {"%%%", "%%"},       {"%%%%", "%%"},     {"a%", "a%"},
  };
  for (const Caso& c : casos) EXPECT_EQ(TextoDeSalida(c.texto), c.esperado) << c.texto;
}

}  // namespace
