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

TEST(Formato, OutsideTextsAreShownAsPrintedNeverRunAsFormats) {
  struct Caso {
    const char* texto;
    const char* salida;
  };
  const Caso casos[] = {
      {"%", "%"},       {"%%", "%"},           {"%d", "%d"},   {"%s%n", "%s%n"}, {"100%% A", "100% A"},
      {"%%%", "%%"},    {"%%%%", "%%"},        {"kV", "kV"},   {"", ""},         {"a%", "a%"},
  };
  for (const Caso& c : casos) EXPECT_EQ(TextoSalida(c.texto), c.salida) << c.texto;
}

}  // namespace
