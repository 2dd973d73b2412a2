/*
 * Checks how setting values are converted between the local form of the program and the octets of
 * the device, in both directions. Most tests describe a setting with Info, pass octets through
 * AlDispositivo or AlLocal and compare the whole result as hexadecimal text. Those two helpers
 * pick the plain conversion by type pair or the one that follows the setting's conversion kind:
 * enumeration, offset and scale, signal and magnitude numbers, constants. Signals and magnitudes
 * also need a logical device with its number tables, which a derived fixture supplies. The last
 * tests cover the type keywords, the value buffer, the bit helpers and the list of named values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "core/orden_bytes.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/recursos.h"
#include "protocol/conversiones.h"
#include "protocol/tablas_p30.h"
#include "protocol/dato_ajuste.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;

// Four octets, low one first: 0x01020304 becomes 04 03 02 01. The cast to unsigned keeps the bits
// of a negative number, so -2 is fe ff ff ff.
std::vector<uint8_t> I32(int32_t v) {
  std::vector<uint8_t> b(4);
  Escribe32(b.data(), static_cast<uint32_t>(v));
  return b;
}
// Takes the bit pattern of the float without converting it, so NaN and infinity reach the
// conversion unchanged.
std::vector<uint8_t> F32(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  std::vector<uint8_t> b(4);
  Escribe32(b.data(), bits);
  return b;
}
// A field of exactly n octets, filled with zeros after a short text. A text of n characters or
// more is cut and gets no terminator, as a full device field has none: "-1234" in five octets is
// just those five characters.
std::vector<uint8_t> Txt(const char* t, std::size_t n) {
  std::vector<uint8_t> b(n, 0);
  std::memcpy(b.data(), t, std::min(n, std::strlen(t)));
  return b;
}

// Describes a setting without a profile. The structure starts zeroed and the copy of the
// parameters stops one character before the end, so Parametros always ends in a zero.
DEF_AJUSTE Info(int32_t tl, int32_t tam_l, int32_t tr, int32_t tam_r, int32_t conversion = CONV_NULL,
                const char* parametros = "") {
  DEF_AJUSTE d{};
  std::strcpy(d.NombreAjuste, "AJ");
  d.IDTipoDatoLocal = tl;
  d.tamanioajusteLocal = tam_l;
  d.IDTipoDatoRemoto = tr;
  d.tamanioajusteRemoto = tam_r;
  d.TipoConversion = conversion;
  std::strncpy(d.Parametros, parametros, sizeof d.Parametros - 1);
  d.num_reg = -1;
  d.ind_bit = -1;
  return d;
}

// Copies the octets out, because the value they belong to is usually a local variable of the
// helper and goes away with it. A missing buffer or a size of 0 or less gives an empty vector.
std::vector<uint8_t> Octetos(const CDatoAjuste& d) {
  if (d.datos == nullptr || d.tamanio <= 0) return {};
  return std::vector<uint8_t>(d.datos, d.datos + d.tamanio);
}

// Looks for a piece of text in any of the boxes shown, so a test need not depend on how many there
// were or on their full wording.
bool Contiene(const std::vector<std::string>& textos, const char* trozo) {
  for (const std::string& t : textos) {
    if (t.find(trozo) != std::string::npos) return true;
  }
  return false;
}

class Conversiones : public prueba::PruebaConEntorno {
 protected:
  // A fixed time zone makes any local time calculation give the same result on every machine,
  // which the date test needs for its days of the week. tzset makes the C library take the new
  // value.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    setenv("TZ", "UTC0", 1);
    tzset();
  }

  // Local octets to device octets with the plain conversion; the source's
  // octets are the caller's own (a copy sized as given).
  bool AlDispositivo(const DEF_AJUSTE& info, std::vector<uint8_t> local, std::vector<uint8_t>* remoto) {
    // The octets come by value, so the buffer that l points to lives until the call ends, and l
    // does not own it. The size given is the vector's and not the one in info, which lets a case
    // offer a source that is too short. CONV_NULL must take the plain function, because
    // fcnConversionLocal2Remoto refuses it.
    CDatoAjuste l, r;
    l.Apunta(local.empty() ? nullptr : local.data(), static_cast<int32_t>(local.size()), info.IDTipoDatoLocal);
    const bool ok = info.TipoConversion == CONV_NULL ? ConvertirLocal2Remoto(&l, &r, info)
                                                     : fcnConversionLocal2Remoto(info, &l, &r, numeracion_);
    *remoto = Octetos(r);
    return ok;
  }
  // The same in the other direction. The local value is still the first argument of both
  // functions, although here it is the destination and r the source.
  bool AlLocal(const DEF_AJUSTE& info, std::vector<uint8_t> remoto, std::vector<uint8_t>* local) {
    CDatoAjuste l, r;
    r.Apunta(remoto.empty() ? nullptr : remoto.data(), static_cast<int32_t>(remoto.size()), info.IDTipoDatoRemoto);
    const bool ok = info.TipoConversion == CONV_NULL ? ConvertirRemoto2Local(&l, &r, info)
                                                     : fcnConversionRemoto2Local(info, &l, &r, numeracion_);
    *local = Octetos(l);
    return ok;
  }

  // Used by the signal and magnitude conversions. It keeps its default state here, and
  // ConversionesNumeracion fills it in.
  NUMERACION_P30 numeracion_;
};

// One row of the two type pair tables. entrada is always the source and salida the destination, so
// which side is the local one depends on the test that uses the row.
struct Caso {
  const char* que;
  int32_t tl, tam_l, tr, tam_r;
  std::vector<uint8_t> entrada;
  bool ok;
  std::vector<uint8_t> salida;  // the whole destination, when ok
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// With no conversion kind, the pair of types alone decides the result. A row can fail because the
// pair does not exist, the source is too short or the value has no place in the device type; the
// output is compared only for rows that succeed.
TEST_F(Conversiones, LocalToDeviceByTypePair) {
  // Numbers traced: 3725 seconds are 1 h 2 min 5 s, so 01 02 05. 300.7 is truncated to 300, 0x12C,
  // whose low octet 0x2C goes to a UI8. A time of E1 C2 05 loses the bits above hour and minute. A
  // text or octet field too small for a number is not an error: it succeeds and stays zero, while
  // -123456 in five characters is cut.
  const std::vector<Caso> casos = {
      {"BIT 1 to BOL", ID_BIT, 1, ID_BOL, 1, {1}, true, {1}},
      {"BOL 5 to UI8 is 1", ID_BOL, 1, ID_UI8, 1, {5}, true, {1}},
      {"BIT to BSARRAY takes 4 octets", ID_BIT, 1, ID_BSARRAY, 1, {1}, true, {1, 0, 0, 0}},
      {"BIT to CPISUC takes 1 octet", ID_BIT, 1, ID_CPiSuc, -1, {1}, true, {1}},
      {"BIT to BYTEARRAY", ID_BIT, 1, ID_BYTEARRAY, 3, {1}, true, {1, 0, 0}},
      {"BIT to UI16", ID_BIT, 1, ID_UI16, 2, {1}, true, {1, 0}},
      {"BIT to R32", ID_BIT, 1, ID_R32IEEESTD754, 4, {1}, true, F32(1.0f)},
      {"BIT to text", ID_BIT, 1, ID_OS8ASCII, 3, {1}, true, {'1', 0, 0}},
      {"BIT to empty text field", ID_BIT, 1, ID_OS8ASCII, 0, {1}, true, {}},
      {"INT 2 to BOL fails", ID_INT, 4, ID_BOL, 1, I32(2), false, {}},
      {"INT 1 to BOL", ID_INT, 4, ID_BOL, 1, I32(1), true, {1}},
      {"INT to UI8 keeps the low octet", ID_INT, 4, ID_UI8, 1, I32(0x1234), true, {0x34}},
      {"INT to UI16", ID_INT, 4, ID_UI16, 2, I32(-2), true, {0xFE, 0xFF}},
      {"INT to UI16ARRAY takes 2 octets", ID_INT, 4, ID_UI16ARRAY, 8, I32(0x10203), true, {0x03, 0x02}},
      {"INT to R32", ID_INT, 4, ID_R32IEEESTD754, 4, I32(-3), true, F32(-3.0f)},
      {"INT to BSARRAY", ID_INT, 4, ID_BSARRAY, 2, I32(0x01020304), true, {4, 3, 2, 1}},
      {"INT 2 to CPISUC fails", ID_INT, 4, ID_CPiSuc, -1, I32(2), false, {}},
      {"INT 0 to CPISUC", ID_INT, 4, ID_CPiSuc, -1, I32(0), true, {0}},
      {"INT 42 to 8 text octets", ID_INT, 4, ID_OS8ASCII, 8, I32(42), true, Txt("42", 8)},
      {"INT 42 to 3 text octets writes nothing", ID_INT, 4, ID_OS8ASCII, 3, I32(42), true, {0, 0, 0}},
      {"INT -123456 cut at the field", ID_INT, 4, ID_OS8ASCII, 5, I32(-123456), true, Txt("-1234", 5)},
      {"INT to BYTEARRAY", ID_INT, 4, ID_BYTEARRAY, 6, I32(7), true, {7, 0, 0, 0, 0, 0}},
      {"INT to short BYTEARRAY writes nothing", ID_INT, 4, ID_BYTEARRAY, 2, I32(7), true, {0, 0}},
      {"INT to CP24HMS is no pair", ID_INT, 4, ID_CP24HMS, 3, I32(1), false, {}},
      {"UIT 300 to UI16", ID_UIT, 4, ID_UI16, 2, I32(300), true, {0x2C, 0x01}},
      {"UIT 3725 to CP24HMS", ID_UIT, 4, ID_CP24HMS, 3, I32(3725), true, {1, 2, 5}},
      {"UIT big to R32 is unsigned", ID_UIT, 4, ID_R32IEEESTD754, 4, I32(-1), true, F32(4294967295.0f)},
      {"UIT big to text is unsigned", ID_UIT, 4, ID_OS8ASCII, 12, I32(-1), true, Txt("4294967295", 12)},
      {"FLOAT 1.0 to BOL", ID_FLOAT, 4, ID_BOL, 1, F32(1.0f), true, {1}},
      {"FLOAT 0.5 to BOL fails", ID_FLOAT, 4, ID_BOL, 1, F32(0.5f), false, {}},
      {"FLOAT 2.0 to BSARRAY fails", ID_FLOAT, 4, ID_BSARRAY, 1, F32(2.0f), false, {}},
      {"FLOAT 1.0 to CPISUC", ID_FLOAT, 4, ID_CPiSuc, -1, F32(1.0f), true, {1}},
      {"FLOAT 300.7 to UI8 truncates", ID_FLOAT, 4, ID_UI8, 1, F32(300.7f), true, {0x2C}},
      {"FLOAT -1.5 to UI16 truncates", ID_FLOAT, 4, ID_UI16, 2, F32(-1.5f), true, {0xFF, 0xFF}},
      {"FLOAT NaN to UI8 fails", ID_FLOAT, 4, ID_UI8, 1, F32(kNaN), false, {}},
      {"FLOAT 1e10 to UI16 fails", ID_FLOAT, 4, ID_UI16, 2, F32(1e10f), false, {}},
      {"FLOAT inf to UI16 fails", ID_FLOAT, 4, ID_UI16, 2, F32(INFINITY), false, {}},
      {"FLOAT to R32", ID_FLOAT, 4, ID_R32IEEESTD754, 4, F32(2.5f), true, F32(2.5f)},
      {"FLOAT to text, size-2 digits", ID_FLOAT, 4, ID_OS8ASCII, 8, F32(3.14159f), true, Txt("3.14159", 8)},
      {"FLOAT to short text field", ID_FLOAT, 4, ID_OS8ASCII, 3, F32(1.0f), true, {0, 0, 0}},
      {"FLOAT to BYTEARRAY", ID_FLOAT, 4, ID_BYTEARRAY, 4, F32(2.5f), true, F32(2.5f)},
      {"HORA24 to CP24HMS", ID_HORA24, 3, ID_CP24HMS, 3, {0xE1, 0xC2, 0x05}, true, {1, 2, 5}},
      {"HORA24 to text", ID_HORA24, 3, ID_OS8ASCII, 5, {1, 2, 3}, true, {1, 2, 3, 0, 0}},
      {"HORA24 to short text", ID_HORA24, 3, ID_OS8ASCII, 2, {1, 2, 3}, true, {1, 2}},
      {"HORA24 to BYTEARRAY", ID_HORA24, 3, ID_BYTEARRAY, 4, {1, 2, 3}, true, {1, 2, 3, 0}},
      {"HORA24 to short BYTEARRAY", ID_HORA24, 3, ID_BYTEARRAY, 2, {1, 2, 3}, true, {0, 0}},
      {"HORA24 to CP56 is no pair", ID_HORA24, 3, ID_CP56TIME2A, 7, {1, 2, 3}, false, {}},
      {"ASCII to text", ID_ASCII, 5, ID_OS8ASCII, 4, Txt("ABCD", 5), true, Txt("ABCD", 4)},
      {"short ASCII to text", ID_ASCII, 2, ID_OS8ASCII, 4, Txt("AB", 2), true, Txt("AB", 4)},
      {"BYTES to BYTEARRAY", ID_BYTES, 3, ID_BYTEARRAY, 2, {1, 2, 3}, true, {1, 2}},
      {"DIRIP reversed", ID_DIRIP, 4, ID_BYTEARRAY, 4, {192, 168, 1, 20}, true, {20, 1, 168, 192}},
      {"DIRMAC reversed", ID_DIRMAC, 6, ID_BYTEARRAY, 6, {1, 2, 3, 4, 5, 6}, true, {6, 5, 4, 3, 2, 1}},
      {"DIRIP shorter than the field fails", ID_DIRIP, 4, ID_BYTEARRAY, 6, {1, 2, 3, 4}, false, {}},
      {"same type copies and ends the text", ID_INT, 3, ID_INT, 4, {7, 8, 9, 10}, true, {7, 8, 0, 10}},
      {"same type from a short source", ID_INT, 4, ID_INT, 4, {7}, true, {7, 0, 0, 0}},
      {"INT from 2 octets fails", ID_INT, 4, ID_UI16, 2, {1, 0}, false, {}},
      {"FLOAT from no octets fails", ID_FLOAT, 4, ID_R32IEEESTD754, 4, {}, false, {}},
      {"BIT from no octets fails", ID_BIT, 1, ID_BOL, 1, {}, false, {}},
      {"INT to BOL with no device octets fails", ID_INT, 4, ID_BOL, 0, I32(1), false, {}},
      {"LOGICA is no pair", ID_EDIG, 4, ID_LOGICA, 4, I32(1), false, {}},
      {"INT to SI16 is no pair", ID_INT, 4, ID_SI16, 2, I32(1), false, {}},
  };
  // The row's name goes with each check, and a failing row does not stop the rest, so one run
  // shows every pair that has changed.
  for (const Caso& c : casos) {
    std::vector<uint8_t> remoto;
    EXPECT_EQ(AlDispositivo(Info(c.tl, c.tam_l, c.tr, c.tam_r), c.entrada, &remoto), c.ok) << c.que;
    if (c.ok) {
      EXPECT_EQ(Hex(remoto), Hex(c.salida)) << c.que;
    }
  }
}

// The reverse table is not a mirror of the first. Some pairs exist in one direction only, such as
// SI16 to INT, and others differ in what they accept: a real is cut to its low octet for a BIT
// here, while towards a BOL it must be 0 or 1.
TEST_F(Conversiones, DeviceToLocalByTypePair) {
  // Numbers traced: 258.9 is truncated to 258, 0x102, and its low octet is 2. The octets fe ff are
  // -2 as SI16, while ff ff are 65535 as UI16. 3e9 is above the largest INT, 2147483647, so it
  // fails there and fits a UIT. A UI8 of 9 reaches a BOL unchanged, but a BOL of 4 reaches a BIT
  // as 1.
  const std::vector<Caso> casos = {
      {"BOL to BIT", ID_BIT, 1, ID_BOL, 1, {4}, true, {1}},
      {"BOL to INT", ID_INT, 4, ID_BOL, 1, {1}, true, I32(1)},
      {"BOL to UIT", ID_UIT, 4, ID_BOL, 1, {0}, true, I32(0)},
      {"BOL to FLOAT", ID_FLOAT, 4, ID_BOL, 1, {9}, true, F32(1.0f)},
      {"UI8 to BOL as it is", ID_BOL, 1, ID_UI8, 1, {9}, true, {9}},
      {"UI8 to INT", ID_INT, 4, ID_UI8, 1, {200}, true, I32(200)},
      {"UI8 to FLOAT", ID_FLOAT, 4, ID_UI8, 1, {200}, true, F32(200.0f)},
      {"UI16 to BIT low octet", ID_BIT, 1, ID_UI16, 2, {0x34, 0x12}, true, {0x34}},
      {"UI16 to UIT", ID_UIT, 4, ID_UI16, 2, {0xFF, 0xFF}, true, I32(65535)},
      {"UI16 to FLOAT", ID_FLOAT, 4, ID_UI16, 2, {0x2C, 0x01}, true, F32(300.0f)},
      {"UI16 from one octet fails", ID_INT, 4, ID_UI16, 2, {1}, false, {}},
      {"SI16 to INT keeps the sign", ID_INT, 4, ID_SI16, 2, {0xFE, 0xFF}, true, I32(-2)},
      {"SI16 to UIT is no pair", ID_UIT, 4, ID_SI16, 2, {1, 0}, false, {}},
      {"R32 1.0 to BIT", ID_BIT, 1, ID_R32IEEESTD754, 4, F32(1.0f), true, {1}},
      {"R32 258.9 to BOL low octet", ID_BOL, 1, ID_R32IEEESTD754, 4, F32(258.9f), true, {2}},
      {"R32 NaN to BIT fails", ID_BIT, 1, ID_R32IEEESTD754, 4, F32(kNaN), false, {}},
      {"R32 -7.9 to INT", ID_INT, 4, ID_R32IEEESTD754, 4, F32(-7.9f), true, I32(-7)},
      {"R32 3e9 to INT fails", ID_INT, 4, ID_R32IEEESTD754, 4, F32(3e9f), false, {}},
      {"R32 3e9 to UIT", ID_UIT, 4, ID_R32IEEESTD754, 4, F32(3e9f), true, I32(static_cast<int32_t>(3000000000u))},
      {"R32 -1 to UIT fails", ID_UIT, 4, ID_R32IEEESTD754, 4, F32(-1.0f), false, {}},
      {"R32 inf to INT fails", ID_INT, 4, ID_R32IEEESTD754, 4, F32(-INFINITY), false, {}},
      {"R32 to FLOAT", ID_FLOAT, 4, ID_R32IEEESTD754, 4, F32(2.5f), true, F32(2.5f)},
      {"R32 from 3 octets fails", ID_FLOAT, 4, ID_R32IEEESTD754, 4, {0, 0, 0}, false, {}},
      {"CPISUC to BIT", ID_BIT, 1, ID_CPiSuc, -1, {3}, true, {1}},
      {"CPISUC to INT", ID_INT, 4, ID_CPiSuc, -1, {3}, true, I32(1)},
      {"CPISUC to FLOAT", ID_FLOAT, 4, ID_CPiSuc, -1, {0}, true, F32(0.0f)},
      {"BSARRAY to BOL", ID_BOL, 1, ID_BSARRAY, 1, {0x80}, true, {1}},
      {"BSARRAY to UIT first octet", ID_UIT, 4, ID_BSARRAY, 2, {0x80, 0xFF}, true, I32(0x80)},
      {"BSARRAY to FLOAT", ID_FLOAT, 4, ID_BSARRAY, 1, {3}, true, F32(3.0f)},
      {"UI16ARRAY to INT first 16 bits", ID_INT, 4, ID_UI16ARRAY, 4, {0xFF, 0xFF, 1, 1}, true, I32(65535)},
      {"CP24HMS to HORA24 masked", ID_HORA24, 3, ID_CP24HMS, 3, {0xE1, 0xC2, 0xC5}, true, {1, 2, 5}},
      {"CP24HMS to UIT", ID_UIT, 4, ID_CP24HMS, 3, {1, 2, 5}, true, I32(3725)},
      {"CP24HMS from 2 octets fails", ID_UIT, 4, ID_CP24HMS, 3, {1, 2}, false, {}},
      {"text to INT", ID_INT, 4, ID_OS8ASCII, 8, Txt("-42", 8), true, I32(-42)},
      {"text to BIT low octet", ID_BIT, 1, ID_OS8ASCII, 4, Txt("258", 4), true, {2}},
      {"text to FLOAT", ID_FLOAT, 4, ID_OS8ASCII, 8, Txt("3.1416", 8), true, F32(3.1416f)},
      {"unterminated text read within its field", ID_INT, 4, ID_OS8ASCII, 2, {'1', '2'}, true, I32(12)},
      {"text to HORA24 copied", ID_HORA24, 3, ID_OS8ASCII, 2, {'a', 'b'}, true, {'a', 'b', 0}},
      {"text to ASCII cut at the local size", ID_ASCII, 3, ID_OS8ASCII, 5, Txt("ABCDE", 5), true, Txt("ABC", 3)},
      {"BYTEARRAY to DIRIP reversed", ID_DIRIP, 4, ID_BYTEARRAY, 4, {20, 1, 168, 192}, true, {192, 168, 1, 20}},
      {"BYTEARRAY too short for DIRMAC fails", ID_DIRMAC, 6, ID_BYTEARRAY, 4, {1, 2, 3, 4}, false, {}},
      {"BYTEARRAY to BYTES", ID_BYTES, 2, ID_BYTEARRAY, 4, {1, 2, 3, 4}, true, {1, 2}},
      {"BYTEARRAY to INT, smaller side", ID_INT, 4, ID_BYTEARRAY, 2, {1, 2}, true, {1, 2, 0, 0}},
      {"same type copies the local size", ID_INT, 4, ID_INT, 4, {1, 2, 3, 4, 5}, true, {1, 2, 3, 4}},
      {"BOL to HORA is no pair", ID_HORA, 16, ID_BOL, 1, {1}, false, {}},
      {"CPIINOUT is no pair", ID_INT, 4, ID_CPiInOut, 4, I32(1), false, {}},
  };
  for (const Caso& c : casos) {
    std::vector<uint8_t> local;
    // The expected result of a failed row is not looked at, since the destination has no defined
    // content then.
    EXPECT_EQ(AlLocal(Info(c.tl, c.tam_l, c.tr, c.tam_r), c.entrada, &local), c.ok) << c.que;
    if (c.ok) {
      EXPECT_EQ(Hex(local), Hex(c.salida)) << c.que;
    }
  }
}

// Two kinds of failure give the same false. INT to BOL is a known pair and 2 is just a value it
// cannot take, so nothing is shown. INT to CP56TIME2A is not a pair at all, which is a mistake in
// the setting's description and shows a box.
TEST_F(Conversiones, UnsupportedPairsAreReportedAndValueChecksAreSilent) {
  std::vector<uint8_t> salida;
  EXPECT_FALSE(AlDispositivo(Info(ID_INT, 4, ID_BOL, 1), I32(2), &salida));
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_FALSE(AlDispositivo(Info(ID_INT, 4, ID_CP56TIME2A, 7), I32(2), &salida));
  EXPECT_TRUE(Contiene(TextosCajas(), "FALSE"));
}

TEST_F(Conversiones, CP56Time2aBothWays) {
  std::vector<uint8_t> local;
  // The octets by hand: 0x2710 is 10000 ms, so 10 s and 0 ms; 0x1E is minute 30; 0x8C is hour 12
  // with the 0x80 flag that becomes FH_SU; then day 15, month 3 and year 24, read as 2024.
  const std::vector<uint8_t> etiqueta = Bytes("10 27 1E 8C 0F 03 18");
  ASSERT_TRUE(AlLocal(Info(ID_HORA, 16, ID_CP56TIME2A, 7), etiqueta, &local));
  FECHA_HORA f{};
  ASSERT_TRUE(LeeFechaHora(local.data(), local.size(), &f));
  EXPECT_EQ(f.anio, 2024);
  EXPECT_EQ(f.mes, 3);
  EXPECT_EQ(f.dia, 15);
  EXPECT_EQ(f.hora, 12);
  EXPECT_EQ(f.minuto, 30);
  EXPECT_EQ(f.segundo, 10);
  EXPECT_EQ(f.milisegundos, 0);
  EXPECT_EQ(f.flags, FH_SU);

  std::vector<uint8_t> remoto;
  // The day of the week was 0 in the tag received but is worked out when sending. It counts from
  // Sunday as 1 and fills the top three bits of the day octet: 6 x 32 + 15 = 207, 0xCF.
  ASSERT_TRUE(AlDispositivo(Info(ID_HORA, 16, ID_CP56TIME2A, 7), local, &remoto));
  EXPECT_EQ(Hex(remoto), "10 27 1e 8c cf 03 18");  // Friday: day of week 6

  // Flag bits out and back; bit 4 is read but not sent, a date before 1970
  // has no day of week.
  const std::vector<uint8_t> marcas = Bytes("E8 03 C5 03 01 81 00");
  ASSERT_TRUE(AlLocal(Info(ID_HORA, 16, ID_CP56TIME2A, 7), marcas, &local));
  ASSERT_TRUE(LeeFechaHora(local.data(), local.size(), &f));
  // The minute octet 0xC5 is minute 5 with the two top bits, which give FH_IV and FH_RES1. The
  // remaining flag is the top bit of the month octet 0x81, and that octet goes back as 01 because
  // this flag is not sent.
  EXPECT_EQ(f.flags, FH_RES1 | FH_IV | FH_BIT4);
  EXPECT_EQ(f.segundo, 1);
  ASSERT_TRUE(AlDispositivo(Info(ID_HORA, 16, ID_CP56TIME2A, 7), local, &remoto));
  EXPECT_EQ(Hex(remoto), "e8 03 c5 03 e1 01 00");  // 2000-01-01, a Saturday (7)

  // The date of the previous check is reused with another year. Its day octet comes out as a plain
  // 1, with the three bits of the day of the week at 0.
  f.anio = 1969;
  uint8_t bytes[TAM_FECHA_HORA];
  EscribeFechaHora(f, bytes);
  ASSERT_TRUE(AlDispositivo(Info(ID_HORA, 16, ID_CP56TIME2A, 7), std::vector<uint8_t>(bytes, bytes + 16), &remoto));
  EXPECT_EQ(remoto[4], 0x01);

  // Short sides fail.
  EXPECT_FALSE(AlLocal(Info(ID_HORA, 16, ID_CP56TIME2A, 7), Bytes("10 27 1E 8C 0F 03"), &local));
  // The three failures are a tag of six octets, a local room of 8 where a date takes 16, and a
  // local source of 8 octets.
  EXPECT_FALSE(AlLocal(Info(ID_HORA, 8, ID_CP56TIME2A, 7), etiqueta, &local));
  EXPECT_FALSE(AlDispositivo(Info(ID_HORA, 16, ID_CP56TIME2A, 7), std::vector<uint8_t>(8), &remoto));
}

// A conversion gives the destination a new buffer of the converted size, here 2 in place of 20,
// and stamps the types of both sides. It does not touch valido, so keeping that flag right is left
// to whoever calls it.
TEST_F(Conversiones, DestinationKeepsItsValidFlagAndIsReallocated) {
  CDatoAjuste local, remoto;
  uint8_t v[4] = {1, 0, 0, 0};
  // Apunta makes the value refer to the array on the stack without owning it. The type starts as
  // -1 so that the check below shows it was set from the description.
  local.Apunta(v, 4, -1);
  remoto.Reserva(20);
  remoto.valido = 1;
  ASSERT_TRUE(ConvertirLocal2Remoto(&local, &remoto, Info(ID_INT, 4, ID_UI16, 2)));
  EXPECT_EQ(remoto.tamanio, 2);
  EXPECT_EQ(remoto.valido, 1);
  EXPECT_EQ(remoto.tipo, ID_UI16);
  EXPECT_EQ(local.tipo, ID_INT);
  EXPECT_EQ(local.datos, v);  // the source is the caller's, untouched
  EXPECT_EQ(local.propio, 0);
}

TEST_F(Conversiones, EnumeratedBothWays) {
  // Local 1 matches the second pair and gives 20, 0x14. Device 10 goes back to local 0. Numbers in
  // no pair, 2 on one side and 11 on the other, fail and get no default.
  const DEF_AJUSTE info = Info(ID_INT, 4, ID_UI8, 1, CONVERSIONENUMERADA, "2,0,10,1,20");
  std::vector<uint8_t> salida;
  ASSERT_TRUE(AlDispositivo(info, I32(1), &salida));
  EXPECT_EQ(Hex(salida), "14");
  EXPECT_FALSE(AlDispositivo(info, I32(2), &salida));
  ASSERT_TRUE(AlLocal(info, {10}, &salida));
  EXPECT_EQ(Hex(salida), Hex(I32(0)));
  EXPECT_FALSE(AlLocal(info, {11}, &salida));

  // The whole local value is matched: 300 is not 44.
  const DEF_AJUSTE ancho = Info(ID_INT, 4, ID_UI16, 2, CONVERSIONENUMERADA, "x,44,1,300,2");
  // 300 is 0x12C and its low octet is 0x2C, that is 44. The option 44 comes first in the list, so
  // a comparison of one octet would pick it and send 1 in place of 2. The leading "x" shows that
  // the first field is not needed as a count.
  ASSERT_TRUE(AlDispositivo(ancho, I32(300), &salida));
  EXPECT_EQ(Hex(salida), "02 00");
  ASSERT_TRUE(AlDispositivo(ancho, I32(44), &salida));
  EXPECT_EQ(Hex(salida), "01 00");
  ASSERT_TRUE(AlLocal(ancho, {2, 0}, &salida));
  EXPECT_EQ(Hex(salida), Hex(I32(300)));

  // Hexadecimal numbers; no comma after the first field fails; a narrower
  // local value fails both ways.
  ASSERT_TRUE(AlDispositivo(Info(ID_UIT, 4, ID_UI8, 1, CONVERSIONENUMERADA, "0,0x10,0x7F"), I32(16), &salida));
  // The value 16 matches the option written as 0x10. The leading field is 0 here and the pair is
  // still found.
  EXPECT_EQ(Hex(salida), "7f");
  EXPECT_FALSE(AlDispositivo(Info(ID_INT, 4, ID_UI8, 1, CONVERSIONENUMERADA, "1"), I32(1), &salida));
  EXPECT_FALSE(AlDispositivo(Info(ID_BIT, 1, ID_UI8, 1, CONVERSIONENUMERADA, "2,0,10,1,20"), {1}, &salida));
  EXPECT_FALSE(AlLocal(Info(ID_BIT, 1, ID_UI8, 1, CONVERSIONENUMERADA, "2,0,10,1,20"), {10}, &salida));
}

// For a text device type the second half of each pair is the text to send. It is filled with zeros
// or cut to the field, so "Trip5" becomes "Trip" in four octets. On the way back "OFF" finds
// "Off", because upper and lower case count as equal. A field of 500 octets is refused.
TEST_F(Conversiones, EnumeratedTexts) {
  const DEF_AJUSTE info = Info(ID_INT, 4, ID_OS8ASCII, 4, CONVERSIONENUMERADA, "2,0,Off,1,Trip5");
  std::vector<uint8_t> salida;
  ASSERT_TRUE(AlDispositivo(info, I32(0), &salida));
  EXPECT_EQ(Hex(salida), Hex(Txt("Off", 4)));
  ASSERT_TRUE(AlDispositivo(info, I32(1), &salida));
  EXPECT_EQ(Hex(salida), Hex(Txt("Trip", 4)));  // at most the field
  ASSERT_TRUE(AlLocal(info, Txt("OFF", 4), &salida));
  EXPECT_EQ(Hex(salida), Hex(I32(0)));
  EXPECT_FALSE(AlLocal(info, Txt("ON", 4), &salida));
  EXPECT_FALSE(AlDispositivo(Info(ID_INT, 4, ID_OS8ASCII, 500, CONVERSIONENUMERADA, "2,0,Off"), I32(0), &salida));
}

TEST_F(Conversiones, OffsetAndScale) {
  // The parameters are offset and scale. Towards the device the value is divided by the scale and
  // the offset taken away, 40 / 0.5 - 10 = 70; on the way back it is (70 + 10) x 0.5 = 40. Both
  // fields are needed: "10" alone fails below.
  const DEF_AJUSTE info = Info(ID_FLOAT, 4, ID_R32IEEESTD754, 4, OFFSETESCALADO, "10,0.5");
  std::vector<uint8_t> salida;
  ASSERT_TRUE(AlDispositivo(info, F32(40.0f), &salida));
  EXPECT_EQ(Hex(salida), Hex(F32(70.0f)));
  ASSERT_TRUE(AlLocal(info, F32(70.0f), &salida));
  EXPECT_EQ(Hex(salida), Hex(F32(40.0f)));
  // Through other types: an INT local, a UI16 device.
  ASSERT_TRUE(AlDispositivo(Info(ID_INT, 4, ID_UI16, 2, OFFSETESCALADO, "10,0.5"), I32(40), &salida));
  EXPECT_EQ(Hex(salida), "46 00");
  ASSERT_TRUE(AlLocal(Info(ID_INT, 4, ID_UI16, 2, OFFSETESCALADO, "10,0.5"), {70, 0}, &salida));
  EXPECT_EQ(Hex(salida), Hex(I32(40)));
  EXPECT_FALSE(AlDispositivo(Info(ID_FLOAT, 4, ID_R32IEEESTD754, 4, OFFSETESCALADO, "10"), F32(1.0f), &salida));
  // A scale of 0 gives an infinite value no integer holds.
  EXPECT_FALSE(AlDispositivo(Info(ID_FLOAT, 4, ID_UI16, 2, OFFSETESCALADO, "0,0"), F32(1.0f), &salida));
}

// Adds a small logical device with two signal records and one magnitude record, each pairing a
// universal number with the device's own. The numbering also has offsets, so that numbers in the
// device's own range are converted by arithmetic and not by the table.
class ConversionesNumeracion : public Conversiones {
 protected:
  void SetUp() override {
    Conversiones::SetUp();
    ld_ = CreaLD();
    ASSERT_NE(ld_, nullptr);
    sens_[0] = REC_SEN{};
    sens_[0].num_sen_univ = 32767;
    sens_[0].num_sen_part = 2047;
    sens_[1] = REC_SEN{};
    sens_[1].num_sen_univ = 5;
    sens_[1].num_sen_part = 9;
    mags_[0] = REC_MAG{};
    mags_[0].num_univ = 511;
    mags_[0].num_part = 255;
    ld_->p_rec_sens = sens_;
    ld_->n_rec_sens = 2;
    ld_->p_rec_mags = mags_;
    ld_->n_rec_mags = 1;
    // These starts fix the arithmetic: universal signal 20000 is device signal 16385 and universal
    // magnitude 300 is device magnitude 2049, and from there both sides count up together.
    numeracion_.LD = ld_;
    numeracion_.primera_senial_part = 16385;
    numeracion_.offset_universal_sens = 20000;
    numeracion_.primera_mag_part = 2049;
    numeracion_.offset_universal_mags = 300;
  }
  // The tables are members of the fixture and not the device's own memory. They are detached
  // before LiberaLD, so that the release finds no arrays it did not allocate.
  void TearDown() override {
    ld_->p_rec_sens = nullptr;
    ld_->n_rec_sens = 0;
    ld_->p_rec_mags = nullptr;
    ld_->n_rec_mags = 0;
    LiberaLD(ld_);
    Conversiones::TearDown();
  }
  LOGICAL_DEVICE* ld_ = nullptr;
  REC_SEN sens_[2];
  REC_MAG mags_[1];
};

TEST_F(ConversionesNumeracion, SignalsAndMagnitudes) {
  // An own signal goes by the offsets: 20003 - 20000 + 16385 = 16388, 0x4004. The table has
  // priority, though: 32767 is also above 20000, and without that order it would be taken for an
  // own signal and not for 2047.
  const DEF_AJUSTE senial = Info(ID_INT, 4, ID_UI16, 2, CONVERSIONSENIAL);
  std::vector<uint8_t> salida;
  ASSERT_TRUE(AlDispositivo(senial, I32(20003), &salida));  // own signal
  EXPECT_EQ(Lee16(salida.data()), 16388);
  ASSERT_TRUE(AlDispositivo(senial, I32(32767), &salida));  // null signal: the table, though above 20000
  EXPECT_EQ(Lee16(salida.data()), 2047);
  ASSERT_TRUE(AlDispositivo(senial, I32(5), &salida));
  EXPECT_EQ(Lee16(salida.data()), 9);
  ASSERT_TRUE(AlLocal(senial, {0x04, 0x40}, &salida));  // 16388
  EXPECT_EQ(Hex(salida), Hex(I32(20003)));
  ASSERT_TRUE(AlLocal(senial, {0xFF, 0x07}, &salida));  // 2047, the null signal
  EXPECT_EQ(Hex(salida), Hex(I32(32767)));
  // A signal number needs a wider local value than one octet, so a BIT is refused in both
  // directions.
  EXPECT_FALSE(AlLocal(Info(ID_BIT, 1, ID_UI16, 2, CONVERSIONSENIAL), {9, 0}, &salida));
  EXPECT_FALSE(AlDispositivo(Info(ID_BIT, 1, ID_UI16, 2, CONVERSIONSENIAL), {1}, &salida));

  // Magnitudes follow the same rule with their own offsets: 302 - 300 + 2049 = 2051, 0x0803. The
  // record 511 with 255 is again found in the table first.
  const DEF_AJUSTE magnitud = Info(ID_INT, 4, ID_UI16, 2, CONVERSIONMAGNITUD);
  ASSERT_TRUE(AlDispositivo(magnitud, I32(302), &salida));
  EXPECT_EQ(Lee16(salida.data()), 2051);
  ASSERT_TRUE(AlDispositivo(magnitud, I32(511), &salida));
  EXPECT_EQ(Lee16(salida.data()), 255);
  ASSERT_TRUE(AlDispositivo(Info(ID_INT, 4, ID_BSARRAY, 4, CONVERSIONMAGNITUD), I32(302), &salida));
  EXPECT_EQ(Hex(salida), "03 08 00 00");  // written as 16 bits
  // An own magnitude the device's 16 bits cannot number is refused.
  const DEF_AJUSTE ancha = Info(ID_INT, 4, ID_BSARRAY, 4, CONVERSIONMAGNITUD);
  // This universal number lands exactly on 65535, the last one that fits, and the next is refused
  // rather than wrapped to 0. The largest int32_t would overflow if the offsets were added in 32
  // bits, so it checks that the range test holds there too.
  ASSERT_TRUE(AlDispositivo(ancha, I32(300 + 65535 - 2049), &salida));
  EXPECT_EQ(Hex(salida), "ff ff 00 00");
  EXPECT_FALSE(AlDispositivo(ancha, I32(300 + 65536 - 2049), &salida));
  EXPECT_FALSE(AlDispositivo(ancha, I32(std::numeric_limits<int32_t>::max()), &salida));
  ASSERT_TRUE(AlLocal(magnitud, {0x03, 0x08}, &salida));
  EXPECT_EQ(Hex(salida), "2e 01 00 00");  // 302 in 16 bits
  ASSERT_TRUE(AlLocal(magnitud, {0xFF, 0x00}, &salida));
  EXPECT_EQ(Hex(salida), "ff 01 00 00");  // 255 -> 511 by the table
}

// A constant takes the place of whatever value comes in and is then converted as usual: 5 is
// ignored and 0x1A is sent. For a BIT any non-zero constant counts as 1, so "7" gives 01.
TEST_F(Conversiones, ConstantsAndUnsupportedKinds) {
  std::vector<uint8_t> salida;
  ASSERT_TRUE(AlDispositivo(Info(ID_INT, 4, ID_UI16, 2, CONSTANTE, "0x1A"), I32(5), &salida));
  EXPECT_EQ(Hex(salida), "1a 00");
  ASSERT_TRUE(AlDispositivo(Info(ID_FLOAT, 4, ID_R32IEEESTD754, 4, CONSTANTE, "2.5"), F32(9.0f), &salida));
  EXPECT_EQ(Hex(salida), Hex(F32(2.5f)));
  ASSERT_TRUE(AlDispositivo(Info(ID_BIT, 1, ID_BOL, 1, CONSTANTE, "7"), {0}, &salida));
  EXPECT_EQ(Hex(salida), "01");
  ASSERT_TRUE(AlLocal(Info(ID_UIT, 4, ID_UI8, 1, CONSTANTE, "3"), {9}, &salida));
  EXPECT_EQ(Hex(salida), Hex(I32(3)));
  // Other local types convert the value as given.
  ASSERT_TRUE(AlDispositivo(Info(ID_HORA24, 3, ID_CP24HMS, 3, CONSTANTE, "1"), {1, 2, 3}, &salida));
  EXPECT_EQ(Hex(salida), "01 02 03");
  ASSERT_TRUE(AlLocal(Info(ID_HORA24, 3, ID_CP24HMS, 3, CONSTANTE, "1"), {1, 2, 3}, &salida));
  EXPECT_EQ(Hex(salida), "01 02 03");

  EXPECT_TRUE(TextosCajas().empty());
  // CONV_NULL belongs to the plain functions, and the other two kinds are not handled in either
  // direction. All three return false and show a box, which the empty check just before the loop
  // makes certain comes from here.
  for (int32_t conversion : {int32_t{CONV_NULL}, int32_t{ORLOGICO}, int32_t{99}}) {
    CDatoAjuste l, r;
    uint8_t v[4] = {};
    l.Apunta(v, 4, ID_INT);
    EXPECT_FALSE(fcnConversionLocal2Remoto(Info(ID_INT, 4, ID_UI8, 1, conversion), &l, &r, numeracion_));
    EXPECT_FALSE(fcnConversionRemoto2Local(Info(ID_INT, 4, ID_UI8, 1, conversion), &l, &r, numeracion_));
  }
  EXPECT_TRUE(Contiene(TextosCajas(), "FALSE"));
}

// Works on the keyword table alone, so it needs no fixture. An array keyword carries its length:
// UI164ARRAY is four words of 16 bits, 8 octets, and BYTE6ARRAY is 6 octets. CPISUC gives -1
// because its size depends on the number of items in the list.
TEST(TiposDato, KeywordsGiveCodeAndSize) {
  struct {
    const char* palabra;
    int32_t codigo, tamanio;
  } const casos[] = {
      {"BOL", ID_BOL, 1},          {"UI16", ID_UI16, 2},           {"BS12ARRAY", ID_BSARRAY, 1},
      {"BS32ARRAY", ID_BSARRAY, 4}, {"OS832ASCII", ID_OS8ASCII, 32}, {"UI164ARRAY", ID_UI16ARRAY, 8},
      {"BYTE6ARRAY", ID_BYTEARRAY, 6}, {"CPISUC", ID_CPiSuc, -1},   {"CP56TIME2A", ID_CP56TIME2A, 7},
      {"HORA", ID_HORA, 16},       {"HORA24", ID_HORA24, 3},       {"REGFALTAS", ID_REGFALTAS, 8252},
      {"SDIG", ID_SDIG, 70656},    {"DIRMAC", ID_DIRMAC, 6},       {"INT16", ID_INT16, 2},
  };
  for (const auto& c : casos) {
    // Reset for each keyword, so a size left over from the previous one cannot pass for a right
    // answer.
    int32_t tamanio = 0;
    EXPECT_EQ(claves_p30::DameTipoDato(c.palabra, &tamanio), c.codigo) << c.palabra;
    EXPECT_EQ(tamanio, c.tamanio) << c.palabra;
  }
}

// A new value has size 0, while a released one has -1 and no buffer. Code that uses tamanio as a
// length therefore has to test for more than zero, as Octetos does.
TEST_F(Conversiones, ValueBufferAndNamedValues) {
  CDatoAjuste d;
  EXPECT_EQ(d.datos, nullptr);
  EXPECT_EQ(d.tamanio, 0);
  EXPECT_EQ(d.tipo, -1);
  d.Reserva(3);
  EXPECT_EQ(d.propio, 1);
  EXPECT_EQ(Hex(Octetos(d)), "00 00 00");
  // For a caller that fills it whole at once: the room, owned, uncleared.
  d.Reserva(5, false);
  EXPECT_EQ(d.propio, 1);
  EXPECT_EQ(d.tamanio, 5);
  ASSERT_NE(d.datos, nullptr);
  d.Libera();
  EXPECT_EQ(d.tamanio, -1);
  EXPECT_EQ(d.datos, nullptr);

  // Bits are numbered from the lowest of the first octet, so bit 15 is the 0x80 of the second one.
  // The two writes then show that setting bit 3 and clearing bit 15 each reach the right octet.
  uint8_t bits[2] = {0x00, 0x80};
  EXPECT_EQ(DameBit(bits, 15), 1);
  EscribeBit(bits, 3, 1);
  EscribeBit(bits, 15, 0);
  EXPECT_EQ(bits[0], 0x08);
  EXPECT_EQ(bits[1], 0x00);

  // The capacity and the number of settings in use are separate: Inicializa makes room for three
  // and leaves the count at 0, and whoever fills the entries sets it, as numeroajustes = 1 does
  // below. The values inside start as released ones, with size -1.
  CIdentificadorAjustes id;
  ASSERT_TRUE(id.Inicializa(3));
  EXPECT_EQ(id.capacidad, 3);
  EXPECT_EQ(id.Getnumeroajustes(), 0);
  EXPECT_EQ(id.DatosAjuste[2].Ajuste.tamanio, -1);
  // Every name reads empty until it is written.
  for (int32_t i = 0; i < 3; ++i) EXPECT_STREQ(id.Nombre(i), "") << i;
  std::strcpy(id.Nombre(0), "SG1\\AJ");
  id.DatosAjuste[0].Ajuste.Reserva(8);
  id.numeroajustes = 1;
  // An index past the capacity gives a null pointer without any box, so the result must be tested
  // before it is written to.
  EXPECT_EQ(id.Nombre(3), nullptr);
  EXPECT_TRUE(TextosCajas().empty());

  // A capacity of 0 is refused with a box, but the previous content is given up all the same. Both
  // arrays and both counts are reset, including the entry that owned a buffer of 8 octets, so
  // pointers taken from Nombre before this call are no longer valid.
  EXPECT_FALSE(id.Inicializa(0));
  EXPECT_TRUE(Contiene(TextosCajas(), "FALSE"));
  EXPECT_EQ(id.capacidad, 0);
  EXPECT_EQ(id.Getnumeroajustes(), 0);
  EXPECT_EQ(id.DatosAjuste, nullptr);
  EXPECT_EQ(id.nombreAjuste, nullptr);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
