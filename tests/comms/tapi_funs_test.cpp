// The number a modem dials: dial characters only, so that an installation's
// telephone can never carry other modem commands.

#include "comms/tapi_funs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NumeroModem, OnlyDialCharactersGoToTheModem) {
  struct Caso {
    std::string telefono;
    bool valido;
    std::string marcado;
  };
  const Caso casos[] = {
      {"912345678", true, "912345678"},
      {"(91) 234-56.78", true, "912345678"},
      {"0,w912345678", true, "0,W912345678"},
      {"*31#+34p1", true, "*31#+34P1"},
      {"123;ATH", false, ""},
      {"123\rATZ", false, ""},
      {"123\n", false, ""},
      {"12x", false, ""},
      {"", false, ""},
      {"  -  ", false, ""},
  };
  for (const Caso& c : casos) {
    char campo[32] = {};
    c.telefono.copy(campo, sizeof campo - 1);
    std::string numero = "previo";
    EXPECT_EQ(NumeroMarcable(campo, sizeof campo, &numero), c.valido) << c.telefono;
    EXPECT_EQ(numero, c.marcado) << c.telefono;
  }
  // A field filled to its last byte without an end is read within its size.
  char lleno[4] = {'1', '2', '3', '4'};
  std::string numero;
  EXPECT_TRUE(NumeroMarcable(lleno, sizeof lleno, &numero));
  EXPECT_EQ(numero, "1234");
}

}  // namespace
