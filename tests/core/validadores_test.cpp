/*
 * Checks the functions that parse, validate and round what a user types into dialog controls or
 * what an import supplies: integers, decimals, times, text lengths, IP and MAC addresses, network
 * masks and versions. Most tests walk a table of cases, put the text into one in-memory control or
 * pass it directly, then compare the result, the stored bytes and the message boxes raised. The
 * base fixture's host collects those boxes, and reading them through the fixture also empties the
 * list, so an expectation covers just what happened since the previous read. A derived fixture
 * covers the import variants, which append lines to a report file instead of raising boxes. The
 * last tests exercise the grid arithmetic and number formatting directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "core/validadores.h"
#include "platform/dialog_items.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using Textos = std::vector<std::string>;
constexpr int kControl = 1001;

// GoogleTest builds a new fixture object for each test, so control text does not pass from one
// test to another. Within a test the cases share the same dialog, which is why a case sets the
// control's text before validating it.
class Validadores : public prueba::PruebaConEntorno {
 protected:
  // The texts are copied before the host is cleared; the other order would return an empty list.
  // Skipping the clear would make a box from one table row show up in the comparison for the next.
  Textos Cajas() {
    auto textos = TextosCajas();
    host().Clear();
    return textos;
  }
  // The last line of each assertion box, which names the failed expression.
  static std::string Asercion(const std::string& caja) { return caja.substr(caja.rfind('\n') + 1); }

  platform::MemoryDialogItems dlg;
};

TEST_F(Validadores, IntegerTextsAreDecimalOrHexadecimalWithinInclusiveLimits) {
  struct Caso {
    const char* texto;
    bool bien;
    int32_t valor;
    Textos cajas;
  };
  // Failures of form and of range give different boxes: an unreadable text is reported with the
  // text itself, while a readable one outside the limits is reported with the number as it was
  // read. The last row shows that a value too large for 32 bits is held at 2147483647 before the
  // limit check, so it fails as too high and not as malformed.
  const Caso casos[] = {
      {" -12 ", true, -12, {}},
      {"+7", true, 7, {}},
      {"0x1F", true, 31, {}},
      {"0X1f  ", true, 31, {}},
      {"-100", true, -100, {}},
      {"100", true, 100, {}},
      {"12a", false, 0, {"Entero no válido", "12a"}},
      {"+", false, 0, {"Entero no válido", "+"}},
      {"0x", false, 0, {"Entero no válido", "0x"}},
      {"", false, 0, {"Entero no válido", ""}},
      {"   ", false, 0, {"Entero no válido", "   "}},
      {"-0x1", false, 0, {"Entero no válido", "-0x1"}},
      {"0x-1", false, 0, {"Entero no válido", "0x-1"}},
      {"1 2", false, 0, {"Entero no válido", "1 2"}},
      {"- 1", false, 0, {"Entero no válido", "- 1"}},
      {"101", false, 0, {"tkMsgVAL101HIGHERTHANLIMIT100_INT"}},
      {"-101", false, 0, {"tkMsgVAL-101LOWERTHANLIMIT-100_INT"}},
      {"0xFFFFFFFF", false, 0, {"tkMsgVAL-1LOWERTHANLIMIT0_INT"}},  // a 32-bit pattern
      {"99999999999", false, 0, {"tkMsgVAL2147483647HIGHERTHANLIMIT100_INT"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    // No row expects 555, so finding it after a failed call proves that the output was left alone.
    int32_t valor = 555;
    // 0xFFFFFFFF is read as -1, which the usual minimum of -100 would accept. Raising the minimum
    // to 0 for this row makes it fail, and the message then shows the signed reading.
    const int32_t minimo = std::string(caso.texto) == "0xFFFFFFFF" ? 0 : -100;
    EXPECT_EQ(CogeEntero(caso.texto, valor, minimo, 100, 1, true), caso.bien);
    EXPECT_EQ(valor, caso.bien ? caso.valor : 555);
    EXPECT_EQ(Cajas(), caso.cajas);
    // The same text must give the same verdict with warnings off. The boxes of the first call were
    // already taken by Cajas, so the emptiness check below concerns this call alone.
    EXPECT_EQ(CogeEntero(caso.texto, valor, minimo, 100, 1, false), caso.bien);
    EXPECT_TRUE(Cajas().empty());  // no warning without the flag
  }
}

TEST_F(Validadores, IntegerControlMustLieOnTheStepGrid) {
  struct Caso {
    const char* texto;
    int32_t minimo, maximo, paso;
    bool bien;
    Textos cajas;
  };
  // The grid starts at the minimum, not at zero: with minimum 5 and step 10, 25 is 5 + 2*10 and
  // passes, while 20 leaves a remainder of 5. Limits come before the grid, so 20 against the range
  // 7 to 7 is reported as too high. In the widest row the difference is 4294967295, which is 5 *
  // 858993459 and therefore on the grid.
  const Caso casos[] = {
      {"25", 5, 100, 10, true, {}},
      {"5", 5, 100, 10, true, {}},
      {"20", 5, 100, 10, false, {"20 no es compatible con Max=100, min=5, inc=10"}},
      {"20", 7, 7, 10, false, {"tkMsgVAL20HIGHERTHANLIMIT7_INT"}},
      {"7", 7, 7, 10, true, {}},  // a single value has no grid
      {"7", 7, 7, 0, true, {}},
      {"2147483647", INT32_MIN, INT32_MAX, 5, true, {}},  // (value - minimum) needs more than 32 bits
      {"abc", 0, 10, 1, false, {"Entero no válido", "abc"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    dlg.SetItemText(kControl, caso.texto);
    EXPECT_EQ(ValidaItemEntero(dlg, kControl, caso.minimo, caso.maximo, caso.paso, true), caso.bien);
    EXPECT_EQ(Cajas(), caso.cajas);
  }
  dlg.SetItemText(kControl, "20");
  // The upper limit is inclusive: 20 passes with a maximum of 20 and fails with 19.
  EXPECT_TRUE(LeeItemEntero(dlg, kControl, 0, 20, 99));
  EXPECT_FALSE(LeeItemEntero(dlg, kControl, 0, 19, 99));
}

TEST_F(Validadores, ZeroStepIsReportedInsteadOfDividingByZero) {
  dlg.SetItemText(kControl, "13");
  // A zero step lets the value through but leaves an assertion box. The range has to hold more
  // than one value to get that far; the 7 to 7 row with step 0 in the previous test raises no box.
  EXPECT_TRUE(ValidaItemEntero(dlg, kControl, 0, 100, 0, true));
  auto cajas = Cajas();
  // ASSERT_EQ leaves the test here if the count is wrong, so cajas[0] is not read from an empty
  // vector.
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(Asercion(cajas[0]), "Aserción fallida: incr != 0");

  int32_t resultado = -1;
  // The reading variant behaves alike with a zero step: it asserts, succeeds and stores the typed
  // 13 without moving it.
  EXPECT_TRUE(LeeItemEnteroPaso(dlg, kControl, resultado, 0, 100, 0));
  EXPECT_EQ(resultado, 13);
  cajas = Cajas();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(Asercion(cajas[0]), "Aserción fallida: incr != 0");
}

TEST_F(Validadores, IntegerControlIsMovedDownOntoTheGrid) {
  int32_t resultado = -1;
  dlg.SetItemText(kControl, "27");
  // 27 lies 22 above the minimum, which holds two whole steps of 10, so the result is 5 + 20 = 25.
  // Rounding to the nearest point would give the same here; the decimal functions below do round
  // to the nearest.
  EXPECT_TRUE(LeeItemEnteroPaso(dlg, kControl, resultado, 5, 100, 10));
  EXPECT_EQ(resultado, 25);
  // With equal limits there is no grid to move to, so 27 is returned as typed.
  EXPECT_TRUE(LeeItemEnteroPaso(dlg, kControl, resultado, 27, 27, 10));
  EXPECT_EQ(resultado, 27);
  dlg.SetItemText(kControl, "x");
  resultado = -1;
  EXPECT_FALSE(LeeItemEnteroPaso(dlg, kControl, resultado, 5, 100, 10));
  EXPECT_EQ(resultado, -1);
  // No boxes were read earlier in this test, so the count covers all three calls. The assertion
  // for the unreadable text is expected as the third entry.
  auto cajas = Cajas();
  ASSERT_EQ(cajas.size(), 3u);
  EXPECT_EQ(Asercion(cajas[2]), "Aserción fallida: FALSE");
}

TEST_F(Validadores, DecimalControlSnapsToTheStepGrid) {
  // Both kinds of failure, bad form and out of range, end with this same line built from the
  // limits and the step.
  const std::string limites = "tkMsgMIN0.000000MAX10.000000INC0.500000";
  struct Caso {
    const char* texto;
    bool bien;
    const char* escrito;  // the control's text afterwards
    Textos cajas;
  };
  // Accepted texts are rewritten as the nearest grid value, and rejected ones stay as typed. With
  // step 0.5, 2.26 is 4.52 steps and goes to 5 steps, 2.5; 2.24 is 4.48 steps and goes to 2.0. The
  // slack beyond a limit is 0.51 * 0.5 = 0.255, so 10.2 and -0.2 are pulled back to the limit
  // while 10.3 and -0.3 are out of range. 1e999 has a valid form and so fails on range, not on
  // form.
  const Caso casos[] = {
      {"2.26", true, "2.5", {}},
      {"2.24", true, "2.0", {}},
      {"10.2", true, "10.0", {}},  // within 0.51 steps of the maximum
      {" \t7 \t", true, "7.0", {}},
      {"0", true, "0.0", {}},
      {"-0.2", true, "0.0", {}},
      {"1e0", true, "1.0", {}},
      {"-0", false, "-0", {"No es un decimal válido: -0.\n" + limites}},
      {".0", false, ".0", {"No es un decimal válido: .0.\n" + limites}},
      {"", false, "", {"No es un decimal válido: .\n" + limites}},
      {"2,5", false, "2,5", {"No es un decimal válido: 2,5.\n" + limites}},
      {"1.5 x", false, "1.5 x", {"No es un decimal válido: 1.5 x.\n" + limites}},
      {"nan", false, "nan", {"No es un decimal válido: nan.\n" + limites}},
      {"inf", false, "inf", {"No es un decimal válido: inf.\n" + limites}},
      {"0x10", false, "0x10", {"No es un decimal válido: 0x10.\n" + limites}},
      {"10.3", false, "10.3", {"Fuera de rango: 10.3.\n" + limites}},
      {"-0.3", false, "-0.3", {"Fuera de rango: -0.3.\n" + limites}},
      {"1e999", false, "1e999", {"Fuera de rango: 1e999.\n" + limites}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    dlg.SetItemText(kControl, caso.texto);
    EXPECT_EQ(ValidaItemDecimal(dlg, kControl, 0.0f, 10.0f, 0.5f, true), caso.bien);
    EXPECT_EQ(dlg.ItemText(kControl), caso.escrito);
    EXPECT_EQ(Cajas(), caso.cajas);
  }
  // Without a grid the text stays as typed; a tenth step writes one decimal.
  dlg.SetItemText(kControl, "3.14159");
  EXPECT_TRUE(ValidaItemDecimal(dlg, kControl, 0.0f, 10.0f, 0.0f, true));
  EXPECT_EQ(dlg.ItemText(kControl), "3.14159");
  dlg.SetItemText(kControl, "2.34");
  // The grid is counted from -5: 2.34 is 73.4 steps of 0.1 away, which rounds to 73 and gives 2.3.
  EXPECT_TRUE(ValidaItemDecimal(dlg, kControl, -5.0f, 10.0f, 0.1f, false));
  EXPECT_EQ(dlg.ItemText(kControl), "2.3");
  dlg.SetItemText(kControl, "0.02");
  EXPECT_TRUE(ValidaItemDecimal(dlg, kControl, -5.0f, 10.0f, 0.1f, false));
  EXPECT_EQ(dlg.ItemText(kControl), "0.0");  // near zero is exactly zero, never "-0.0"
}

TEST_F(Validadores, TimeTextsAreTwoDigitsColonTwoDigits) {
  struct Caso {
    const char* texto;
    bool sin_marca, con_marca;
  };
  // The two result columns are for the second argument false and true. They differ only for 00:00,
  // which the flag excludes. Hour 24 is accepted with minutes 00 alone, so 24:01 fails.
  const Caso casos[] = {
      {"24:00", true, true}, {"24:01", false, false}, {"00:00", true, false}, {"00:01", true, true},
      {"23:59", true, true}, {"12:60", false, false}, {"25:00", false, false}, {"7:30", false, false},
      {"12:345", true, true}, {"12:3", false, false}, {"12-30", false, false}, {"", false, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    EXPECT_EQ(ValidaTextoHora(caso.texto, false, false), caso.sin_marca);
    dlg.SetItemText(kControl, caso.texto);
    EXPECT_EQ(ValidaItemHora(dlg, kControl, true, false), caso.con_marca);
  }
  // The two warnings show that the flag also picks the lower bound named in the message, 00:01 or
  // 00:00.
  EXPECT_FALSE(ValidaTextoHora("00:00", true, true));
  EXPECT_FALSE(ValidaTextoHora("7:30", false, true));
  EXPECT_EQ(Cajas(), (Textos{"Formato no válido (00:01 a 24:00)", "Formato no válido (00:00 a 24:00)"}));
  // The array is filled with 9 so that the zero in the third byte proves it was written. The
  // digits are read as decimal, so 45 minutes becomes 0x2d.
  uint8_t hora[3] = {9, 9, 9};
  TextoAHora("07:45", hora);
  EXPECT_EQ(prueba::Hex(hora, 3), "07 2d 00");
  // The lone 1 is taken as the tens digit of the hour, giving 10 or 0x0a, and the minutes become
  // 0.
  TextoAHora("1", hora);  // a short text is never read past its end
  EXPECT_EQ(prueba::Hex(hora, 3), "0a 00 00");
}

TEST_F(Validadores, TextLengthIsMeasuredInWindows1252Bytes) {
  dlg.SetItemText(kControl, "abcd");
  // The size passed counts the terminating zero: 5 leaves room for four characters, and the
  // message for a longer text names 4 as the maximum.
  EXPECT_TRUE(ValidaItemLongitud(dlg, kControl, 5, true));
  dlg.SetItemText(kControl, "ññññ");  // eight bytes of UTF-8, four on the device
  EXPECT_TRUE(ValidaItemLongitud(dlg, kControl, 5, true));
  dlg.SetItemText(kControl, "abcde");
  EXPECT_FALSE(ValidaItemLongitud(dlg, kControl, 5, true));
  EXPECT_EQ(Cajas(), Textos{"Cadena demasiado larga(máximo=4)"});

  uint8_t texto[128];
  // The 0x55 filling makes the zeros checked below evidence that the function wrote them.
  std::memset(texto, 0x55, sizeof texto);
  dlg.SetItemText(kControl, "Señal");
  LeeItemTexto128(dlg, kControl, texto);
  // The ñ arrives as the single byte f1, so the five letters take five bytes and the zeros follow
  // at once.
  EXPECT_EQ(prueba::Hex(texto, 7), "53 65 f1 61 6c 00 00");
  EXPECT_EQ(texto[127], 0);
  dlg.SetItemText(kControl, std::string(300, 'z'));
  LeeItemTexto128(dlg, kControl, texto);
  EXPECT_EQ(texto[126], 'z');
  EXPECT_EQ(texto[127], 0);  // always terminated
}

TEST_F(Validadores, IpAddressTexts) {
  struct Caso {
    const char* texto;
    bool bien;
  };
  // Blanks before a number are accepted, as in the fourth row. All four numbers must be present
  // and within 0 to 255, so a trailing dot does not stand in for the last one.
  const Caso casos[] = {
      {"192.168.1.10", true}, {"0.0.0.0", true},     {"255.255.255.255", true}, {" 10. 0.0.1", true},
      {"256.1.1.1", false},   {"-1.2.3.4", false},   {"1.2.3", false},          {"1.2.3.", false},
      {"1,2,3,4", false},     {"a.b.c.d", false},    {"", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    EXPECT_EQ(ValidaTextoIP(caso.texto, false), caso.bien);
  }
  EXPECT_FALSE(ValidaTextoIP("1.2.3.999", true));
  EXPECT_EQ(Cajas(), Textos{"Formato no válido 0.0.0.0 a 255.255.255.255"});

  uint8_t ip[4] = {9, 9, 9, 9};
  // The return value here is the last field, 40, besides the four bytes stored in the array.
  EXPECT_EQ(TextoAIP("10.20.30.40", ip), 40);
  EXPECT_EQ(prueba::Hex(ip, 4), "0a 14 1e 28");
  EXPECT_TRUE(Cajas().empty());
  uint8_t corta[4] = {9, 9, 9, 9};
  TextoAIP("1.2.3", corta);  // the fields read are kept, the rest untouched
  EXPECT_EQ(prueba::Hex(corta, 4), "01 02 03 09");
  // A short text given to the converter raises an assertion, not the format warning of the
  // validator. Callers are thus expected to validate first.
  auto cajas = Cajas();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(Asercion(cajas[0]), "Aserción fallida: FALSE");
}

TEST_F(Validadores, MacTextsTakeEitherSeparator) {
  struct Caso {
    const char* texto;
    bool bien;
    const char* bytes;
  };
  // Fields are hexadecimal, with one or two digits or a 0x prefix, and must fit in a byte, so 100
  // fails. A single trailing separator is tolerated, but the number of fields must be six.
  const Caso casos[] = {
      {"00-1A-2b-C3-d4-FF", true, "00 1a 2b c3 d4 ff"},
      {"00.1A.2B.C3.D4.FF.", true, "00 1a 2b c3 d4 ff"},  // as the setting texts write it
      {"0-1-2-3-4-5", true, "00 01 02 03 04 05"},
      {"0x10-11-12-13-14-15", true, "10 11 12 13 14 15"},
      {"00-1A.2B-C3-D4-FF", false, ""},  // one separator throughout
      {"00-11-22-33-44", false, ""},
      {"100-11-22-33-44-55", false, ""},
      {"-1-11-22-33-44-55", false, ""},
      {"GG-11-22-33-44-55", false, ""},
      {"00:11:22:33:44:55", true, "00 11 22 33 44 55"},  // as settings files from other tools write it
      {"00:11-22:33:44:55", false, ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    EXPECT_EQ(ValidaTextoMAC(caso.texto, false), caso.bien);
    // Only accepted texts are converted, because the converters assert on an incomplete address.
    // The direct conversion and the one through the control must give the same bytes.
    if (caso.bien) {
      uint8_t mac[6] = {};
      TextoAMAC(caso.texto, mac);
      EXPECT_EQ(prueba::Hex(mac, 6), caso.bytes);
      dlg.SetItemText(kControl, caso.texto);
      uint8_t leida[6] = {};
      EXPECT_TRUE(LeeItemMAC(dlg, kControl, leida));
      EXPECT_EQ(prueba::Hex(leida, 6), caso.bytes);
    }
  }
  EXPECT_TRUE(Cajas().empty());

  // Fields are stored as they are read: five arrive, the sixth byte keeps its 9, and the call
  // returns false. A caller must not use the array after a failure.
  uint8_t mac[6] = {9, 9, 9, 9, 9, 9};
  dlg.SetItemText(kControl, "01-02-03-04-05");
  EXPECT_FALSE(LeeItemMAC(dlg, kControl, mac));
  EXPECT_EQ(prueba::Hex(mac, 6), "01 02 03 04 05 09");
  auto cajas = Cajas();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(Asercion(cajas[0]), "Aserción fallida: num_campos == 6");
}

TEST_F(Validadores, MacControlMustLieBetweenItsLimits) {
  const uint8_t minimo[6] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  const uint8_t maximo[6] = {0x00, 0x00, 0x00, 0x00, 0x80, 0x00};
  struct Caso {
    const char* texto;
    bool bien;
    Textos cajas;
  };
  // Both limits are inclusive, and the first differing byte decides: 7F-FF is below 80-00 although
  // its last byte is larger. The form is checked before the limits, so five fields give the format
  // message.
  const Caso casos[] = {
      {"00-00-00-00-00-10", true, {}},
      {"00-00-00-00-80-00", true, {}},
      {"00.00.00.00.7F.FF", true, {}},  // bytes compare as unsigned
      {"00-00-00-00-00-0F", false, {"Menor que el mínimo"}},
      {"00-00-00-00-80-01", false, {"Mayor que el máximo"}},
      {"00-00-00-00-00", false, {"Formato no válido 00-00-00-00-00-00 a FF-FF-FF-FF-FF-FF"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    dlg.SetItemText(kControl, caso.texto);
    EXPECT_EQ(ValidaItemMAC(dlg, kControl, minimo, maximo, true), caso.bien);
    EXPECT_EQ(Cajas(), caso.cajas);
  }
}

TEST_F(Validadores, NetworkMaskOnesMustBeContiguous) {
  struct Caso {
    uint8_t mascara[4];
    const char* mensaje;  // empty when accepted
  };
  // The first bit must be one and the last zero, which also rules out 255.255.255.255. In between,
  // the previous bit is carried over byte boundaries: 254 ends in a zero, so the one that opens
  // 128 is reported as byte 3, bit 0. Within a byte, 191 is 10111111, whose zero at bit 1 is
  // followed by a one at bit 2.
  const Caso casos[] = {
      {{255, 255, 255, 0}, ""},
      {{255, 255, 255, 252}, ""},
      {{255, 255, 255, 128}, ""},
      {{128, 0, 0, 0}, ""},
      {{0, 0, 0, 0}, "La máscara debe empezar por uno"},
      {{127, 255, 255, 0}, "La máscara debe empezar por uno"},
      {{255, 255, 255, 255}, "La máscara debe acabar en cero"},
      // Non-contiguous masks used to pass; the message names the first one
      // after a zero, bits counted from the most significant.
      {{255, 1, 0, 0}, "La máscara no puede pasar de cero a uno, byte=1, bit=7"},
      {{255, 253, 0, 0}, "La máscara no puede pasar de cero a uno, byte=1, bit=7"},
      {{255, 0, 255, 0}, "La máscara no puede pasar de cero a uno, byte=2, bit=0"},
      {{255, 255, 254, 128}, "La máscara no puede pasar de cero a uno, byte=3, bit=0"},
      {{191, 255, 255, 0}, "La máscara no puede pasar de cero a uno, byte=0, bit=2"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(prueba::Hex(caso.mascara, 4));
    // An empty expected message stands for acceptance, so the table needs no separate flag and an
    // accepted mask must raise no box.
    const bool aceptada = *caso.mensaje == '\0';
    EXPECT_EQ(ValidaMascaraRed(caso.mascara, true), aceptada);
    EXPECT_EQ(Cajas(), aceptada ? Textos{} : Textos{caso.mensaje});
  }
}

TEST_F(Validadores, TwoDigitVersionsAndHexadecimalTexts) {
  uint8_t version[2] = {0, 0};
  // Both parts are decimal, so 23 is stored as 0x17.
  EXPECT_TRUE(LeeVersionDosCifras(version, "01.23"));
  EXPECT_EQ(prueba::Hex(version, 2), "01 17");
  // The bytes are cleared so that the check after the four failures shows what those calls wrote,
  // not what the good version left.
  version[0] = version[1] = 0;
  EXPECT_FALSE(LeeVersionDosCifras(version, "1.23"));
  EXPECT_FALSE(LeeVersionDosCifras(version, "01.234"));
  EXPECT_FALSE(LeeVersionDosCifras(version, "01,23"));
  EXPECT_FALSE(LeeVersionDosCifras(version, "01.2a"));
  EXPECT_EQ(prueba::Hex(version, 2), "01 00");  // the major is stored before the minor is checked
  EXPECT_FALSE(LeeVersionDosCifras(version, nullptr));

  // Reading skips leading blanks and an optional 0x and stops at the first character that is not a
  // hexadecimal digit. A minus sign wraps, so -1 gives all ones. A text with no digits gives 0,
  // which the caller cannot tell from a real zero.
  EXPECT_EQ(TextoHexAEntero("1F"), 31u);
  EXPECT_EQ(TextoHexAEntero(" 0x1f zz"), 31u);
  EXPECT_EQ(TextoHexAEntero("FFFFFFFF"), 0xFFFFFFFFu);
  EXPECT_EQ(TextoHexAEntero("-1"), 0xFFFFFFFFu);
  EXPECT_EQ(TextoHexAEntero("zz"), 0u);
}

// The path is a member initialised during construction, before SetUp runs, so dir() must already
// work once the base class is constructed.
class InformeImportacion : public Validadores {
 protected:
  std::string Informe() const { return prueba::LeeFichero(dir() / "informe.txt"); }
  const std::string informe_ = (dir() / "informe.txt").string();
};

TEST_F(InformeImportacion, FailedValuesLeaveOneLineEach) {
  EXPECT_TRUE(ValidaValorTablaIP(informe_.c_str(), "10.0.0.1", "IP1", 0));
  EXPECT_TRUE(ValidaValorTablaMAC(informe_.c_str(), "00.11.22.33.44.55", "MAC1", 0));
  EXPECT_TRUE(ValidaValorTablaHora(informe_.c_str(), "00:00", "HORA1", 0));
  // Accepted values must add nothing to the report. 00:00 counts as accepted here, as in the time
  // check without its flag.
  EXPECT_EQ(Informe(), "");

  EXPECT_FALSE(ValidaValorTablaIP(informe_.c_str(), "300.0.0.1", "IP1", 2));
  EXPECT_FALSE(ValidaValorTablaMAC(informe_.c_str(), "00-11", "Dirección", 3));
  EXPECT_FALSE(ValidaValorTablaHora(informe_.c_str(), "24:30", "HORA1", 1));
  // The report is in Windows-1252, so the ó of the name is the byte F3. In this literal the escape
  // ends only because n is not a hexadecimal digit; a following letter from a to f would be
  // absorbed into it.
  EXPECT_EQ(Informe(),
            "IP1\tValor:300.0.0.1\tTabla:2\t\r\n"
            "Direcci\xF3n\tValor:00-11\tTabla:3\t\r\n"
            "HORA1\tValor:24:30\tTabla:1\t\r\n");
  EXPECT_TRUE(Cajas().empty());
}

TEST_F(InformeImportacion, DecimalValuesMustLieOnTheGridOrOnALimit) {
  struct Caso {
    const char* valor;
    bool bien;
  };
  // Unlike the dialog check, an imported value is not moved to the grid: 2.26 is rejected where
  // the control would turn it into 2.5. The comparison is numeric, so 2.50 passes like 2.5.
  const Caso casos[] = {
      {"2.5", true}, {"0", true}, {"10.25", true},  // the maximum passes though the grid misses it
      {"10", true},  {"2.50", true}, {"2.26", false}, {"11", false}, {"-1", false}, {"abc", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.valor);
    // The report is not emptied between rows, so the three rejected values must appear below in
    // table order.
    EXPECT_EQ(ValidaValorTablaDecimal(informe_.c_str(), "D1", 1, 0.0f, 10.25f, 0.5f, caso.valor), caso.bien);
  }
  const std::string limites = "tkMsgMIN0.000000MAX10.250000INC0.500000\r\n";
  // One line each, the value as the file wrote it and nothing after it.
  EXPECT_EQ(Informe(), "D1\tValor:2.26\tTabla:1\tNo es un valor v\xE1lido: 2.26. " + limites +
                           "D1\tValor:11\tTabla:1\tFuera de rango: " + limites +
                           "D1\tValor:-1\tTabla:1\tFuera de rango: " + limites);
  EXPECT_TRUE(ValidaValorTablaDecimal(informe_.c_str(), "D2", 0, 0.0f, 10.0f, 0.0f, "3.14159"));  // no grid
}

TEST_F(Validadores, GridSearchNeverLoopsAndGivesNeighbours) {
  double inferior = 0, superior = 0;
  EXPECT_TRUE(ValoresCercanos(2.26, 0.0f, 0.5f, inferior, superior));
  // For a value below the minimum the search fails, yet it still sets the neighbours: the minimum,
  // 0.0, and one step under it, -0.5.
  EXPECT_FALSE(ValoresCercanos(-2.0, 0.0f, 0.5f, inferior, superior));
  EXPECT_DOUBLE_EQ(inferior, -0.5);
  EXPECT_DOUBLE_EQ(superior, 0.0);
  EXPECT_TRUE(ValoresCercanos(7.3, 0.0f, 0.0f, inferior, superior));  // no grid
  EXPECT_TRUE(ValoresCercanos(7.3, 0.0f, -1.0f, inferior, superior));

  // Values the walk could never reach end it instead of hanging.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(ValoresCercanos(nan, 0.0f, 0.5f, inferior, superior));
  // The result is not compared because returning at all is what matters: 1e30 in steps of 1e-6
  // would be some 1e36 iterations.
  ValoresCercanos(1e30, 0.0f, 1e-6f, inferior, superior);
  EXPECT_TRUE(std::isnan(AjustaAPaso(0.0f, 0.5f, nan)));
  EXPECT_DOUBLE_EQ(AjustaAPaso(5.0f, 0.5f, -100.0), -100.0);  // far below the grid: kept
  EXPECT_DOUBLE_EQ(AjustaAPaso(0.0f, 0.0f, 1.234), 1.234);

  EXPECT_DOUBLE_EQ(AjustaAPaso(0.0f, 0.5f, 2.26), 2.5);
  // Exact equality is intended. The float 0.1 is not exactly a tenth, so ten steps up from -1
  // leave a tiny residue that has to be turned into a true zero.
  EXPECT_EQ(AjustaAPaso(-1.0f, 0.1f, 0.001), 0.0);
  float valor = 2.26f;
  // Returns the step index and rounds the argument in place: 2.26 / 0.5 is 4.52, so index 5 and
  // value 2.5. Without a step there is no index, and -1 is returned.
  EXPECT_EQ(AjustaARejillaFloat(0.0f, 0.5f, valor), 5);
  EXPECT_EQ(valor, 2.5f);
  EXPECT_EQ(AjustaARejillaFloat(0.0f, 0.0f, valor), -1);
  // The start is a grid point somewhat below the value, here 1.0 for 2.26, but not under the
  // minimum: -3.0 gives the minimum itself.
  EXPECT_DOUBLE_EQ(InicioRejilla(2.26, 0.0f, 0.5f), 1.0);
  EXPECT_DOUBLE_EQ(InicioRejilla(-3.0, 1.0f, 0.5f), 1.0);

  // The differences 0.2 and 0.3 lie on either side of half a step, 0.25. With a step of 0 even
  // neighbouring floats count as different.
  EXPECT_TRUE(FloatIgualesConPaso(1.0f, 1.2f, 0.5f));
  EXPECT_FALSE(FloatIgualesConPaso(1.0f, 1.3f, 0.5f));
  EXPECT_FALSE(FloatIgualesConPaso(1.0f, 1.0000001f, 0.0f));
  EXPECT_EQ(PasosEntre(0.0f, 10.0f, 0.5f), 20);
  EXPECT_EQ(PasosEntre(0.0f, 10.0f, 0.0f), 0);
  // About 1e36 steps do not fit the result, so the count is held at INT32_MAX.
  EXPECT_EQ(PasosEntre(0.0f, 1e30f, 1e-6f), INT32_MAX);
}

TEST_F(Validadores, DecimalTextsAndFloatTests) {
  struct Caso {
    const char* texto;
    const char* queda;
    int largo;
  };
  // The return value is the new length, except for a text without a decimal point: 120 keeps its
  // zero and gives 0. The point goes too when no decimals remain.
  const Caso casos[] = {{"12.500", "12.5", 4}, {"12.000", "12", 2}, {"120", "120", 0}, {"0.0", "0", 1}};
  for (const auto& caso : casos) {
    std::string texto = caso.texto;
    EXPECT_EQ(QuitaCerosDecimales(texto), caso.largo);
    EXPECT_EQ(texto, caso.queda);
  }
  std::string texto;
  EXPECT_EQ(DecimalATexto(texto, 3, 3.1), 3);
  EXPECT_EQ(texto, "3.1");
  DecimalATexto2(texto, 0, 2.6);
  EXPECT_EQ(texto, "3");
  EnteroATexto(texto, -42);
  EXPECT_EQ(texto, "-42");
  EXPECT_STREQ(TextoDeEntero(7), "7");

  EXPECT_EQ(NumDecimales(0.5), 1);
  EXPECT_EQ(NumDecimales(0.25), 2);
  EXPECT_EQ(NumDecimales(1.0), 0);
  // As a double, 0.1f is about 0.10000000149, so the count must tolerate float noise to give 1. By
  // the same tolerance 1e-7 has no decimals.
  EXPECT_EQ(NumDecimales(0.1f), 1);
  EXPECT_EQ(NumDecimales(1e-7), 0);
  EXPECT_EQ(DecimalesDeTexto("1.234"), 3);
  EXPECT_EQ(DecimalesDeTexto("12"), 0);

  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(EsInfinito(inf));
  EXPECT_TRUE(EsInfinito(-inf));
  EXPECT_FALSE(EsInfinito(nan));
  EXPECT_TRUE(EsNaN(nan));
  EXPECT_FALSE(EsNaN(inf));
  EXPECT_FALSE(EsNaN(1.0f));
  // The x shows that the text is left alone when the value is finite. Infinity and NaN are told
  // apart by four and five asterisks.
  texto = "x";
  EXPECT_FALSE(TextoSiInfinito(1.0f, texto));
  EXPECT_EQ(texto, "x");
  EXPECT_TRUE(TextoSiInfinito(-inf, texto));
  EXPECT_EQ(texto, "****");
  EXPECT_TRUE(TextoSiNaN(nan, texto));
  EXPECT_EQ(texto, "*****");

  // The comparison is signed: any magnitude is not taken, so -5.0 counts as below the threshold.
  EXPECT_TRUE(FloatMenorEpsilon(-5.0));
  EXPECT_FALSE(FloatMenorEpsilon(1e-8));
  // The limit applies to the size of a value and not to the difference between the two: 14 and -14
  // are 28 apart and still pass.
  EXPECT_TRUE(ExcedeLimite14(0.0f, -14.5f));
  EXPECT_FALSE(ExcedeLimite14(14.0f, -14.0f));
  // The comparison allows four float steps, about 0.0001 here. Full-precision pi would give about
  // 360.0008 and fail, so the conversion has to take 6.2832 as a whole turn.
  EXPECT_FLOAT_EQ(RadianesAGrados(6.2832f), 360.0f);
  EXPECT_TRUE(ValidaSiempre());
  EXPECT_TRUE(ValidaSiempre(dlg, kControl, 1.0f));
}

TEST_F(Validadores, DecimalConversionReadsOnlyPlainDecimalNotation) {
  struct Caso {
    const char* texto;
    double valor;
    std::size_t tomados;
  };
  // The last column counts the characters consumed, leading blanks included: two blanks plus
  // -1.25e2 make 9. An exponent without digits is left unread, so 1e takes one character, and 0x10
  // stops after its 0. Words such as nan, which strtod would accept, consume nothing.
  const Caso casos[] = {
      {"2.5", 2.5, 3}, {"  -1.25e2x", -125.0, 9}, {".5", 0.5, 2},  {"5.", 5.0, 2},  {"1e", 1.0, 1},
      {"nan", 0.0, 0}, {"inf", 0.0, 0},           {"0x10", 0.0, 1}, {"", 0.0, 0},   {"-", 0.0, 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    const char* fin = nullptr;
    // This call must come before the subtraction below, since it sets fin to a position inside the
    // same text.
    EXPECT_DOUBLE_EQ(TextoADecimal(caso.texto, &fin), caso.valor);
    EXPECT_EQ(static_cast<std::size_t>(fin - caso.texto), caso.tomados);
  }
  // Overflow gives infinity, not an error, which lets a caller's range check reject such a text.
  EXPECT_TRUE(std::isinf(TextoADecimal("1e999")));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
