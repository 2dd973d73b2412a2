// The check of a received ASDU against the expected headers.

#include <gtest/gtest.h>

#include <vector>

#include "comms/Proco30s.h"
#include "tests/support/test_support.h"

namespace {

// The expected headers, one row per TypeID: -1 where a field is not checked.
struct Fila {
  int type_id, vsq, cot, fun, inf;
};
// COT often repeats the TypeID, but not everywhere: 227 expects 127, 228 expects 79, 229 expects
// 80, 231 expects 111 and 232 expects 110. Such rows must not be "corrected" to their own number.
const Fila kFilas[] = {
    {1, 129, -1, 255, -1},   {3, 1, 2, 255, 144},     {5, 129, -1, -1, -1},    {6, 129, -1, 255, 0},
    {8, 129, 10, 255, 0},    {9, 9, 2, 255, 148},     {23, -1, 31, -1, 0},     {26, 129, 31, -1, 0},
    {27, 129, 31, -1, 0},    {28, 129, 31, -1, 0},    {29, 129, 31, -1, 0},    {30, 129, 31, -1, 0},
    {31, 129, 31, -1, 0},    {65, 129, 65, -1, 0},    {66, 129, 66, -1, 0},    {68, 129, 68, -1, 0},
    {69, 129, 69, -1, -1},   {70, 129, 70, -1, -1},   {71, 129, 71, -1, 0},    {72, -1, 72, -1, -1},
    {74, 129, 74, -1, 0},    {75, -1, 75, -1, 180},   {77, 129, 77, -1, -1},   {78, -1, 78, -1, -1},
    {79, 129, 79, -1, 10},   {80, -1, 80, -1, -1},    {100, 129, -1, 100, 0},  {101, 129, 101, 100, 0},
    {103, 129, 103, 100, 0}, {110, -1, 110, 100, 0},  {111, -1, 111, 100, 0},  {112, -1, 112, 100, 0},
    {113, -1, 113, 100, 0},  {116, 129, 116, 255, 0}, {120, 129, 120, -1, -1}, {121, -1, 121, -1, -1},
    {127, 129, 127, -1, 220}, {151, 129, 151, 254, -1}, {153, 129, 153, 254, -1}, {155, 129, 155, -1, -1},
    {156, 129, 156, -1, -1}, {179, 129, 179, 255, -1}, {180, 129, 180, 255, -1}, {181, 129, 181, -1, -1},
    {182, 129, 182, -1, -1}, {216, 129, 216, 255, 0}, {220, 129, 220, -1, 0},  {223, 129, 223, 254, -1},
    {224, 129, 224, 254, -1}, {225, 129, 225, -1, 220}, {226, -1, 226, -1, -1}, {227, -1, 127, -1, -1},
    {228, 129, 79, -1, 10},  {229, -1, 80, -1, -1},   {230, 129, 230, 255, -1}, {231, -1, 111, 100, 0},
    {232, -1, 110, 100, 0},
};

// An unchecked field (-1) gets 0x5A, a filler whose value must not matter to the check.
uint8_t Valor(int esperado) {
  return static_cast<uint8_t>(esperado < 0 ? 0x5A : esperado);
}

// Octets in order: TypeID, VSQ, COT, a fixed 0x01 that no row describes, FUN, INF and one trailing
// octet. The indexes in campos below rely on this order.
std::vector<uint8_t> AsduDe(const Fila& f) {
  return {static_cast<uint8_t>(f.type_id), Valor(f.vsq), Valor(f.cot), 0x01, Valor(f.fun), Valor(f.inf), 0x00};
}

class AsduEsperado : public prueba::PruebaConEntorno {};

TEST_F(AsduEsperado, EveryRowAcceptsItsHeaderAndNamesTheFirstFieldThatDiffers) {
  // Catches a row lost or added by accident, which the loop alone would not notice.
  ASSERT_EQ(sizeof kFilas / sizeof kFilas[0], 57u);
  for (const Fila& f : kFilas) {
    const std::vector<uint8_t> asdu = AsduDe(f);
    std::vector<uint8_t> todos = asdu;
    EXPECT_EQ(procome_30s_ts_easdu(asdu.data(), 7), 0) << f.type_id;
    // Each checked field alone, then all at once: the first in VSQ, COT, FUN, INF order.
    const struct {
      int esperado;
      int octeto;
      // The code returned when this field is the first to differ.
      int bandera;
    } campos[] = {{f.vsq, 1, 1}, {f.cot, 2, 2}, {f.fun, 4, 4}, {f.inf, 5, 8}};
    int primera = 0;
    for (const auto& c : campos) {
      std::vector<uint8_t> mala = asdu;
      // Flipping the lowest bit always gives a different value: 129 becomes 128 and must be
      // flagged, while the filler 0x5A becomes 0x5B and must still pass.
      mala[c.octeto] ^= 0x01;
      EXPECT_EQ(procome_30s_ts_easdu(mala.data(), 7), c.esperado < 0 ? 0 : c.bandera)
          << "TypeID " << f.type_id << " octet " << c.octeto;
      // Keeps only the first checked field. For TypeID 23, VSQ is unchecked, so with everything
      // altered the answer is 2 (COT), not 1.
      if (c.esperado >= 0 && primera == 0) primera = c.bandera;
      todos[c.octeto] ^= 0x01;
    }
    EXPECT_EQ(procome_30s_ts_easdu(todos.data(), 7), primera) << f.type_id;
  }
}

TEST_F(AsduEsperado, UnknownTypeIdsAndShortAsdus) {
  const std::vector<uint8_t> a227 = prueba::Bytes("e3 00 7f 01 00 00");
  EXPECT_EQ(procome_30s_ts_easdu(a227.data(), 6), 0);
  std::vector<uint8_t> a227_cot = a227;
  // The TypeID's own number is wrong here, since the row for 227 wants 127 (0x7f).
  a227_cot[2] = 227;
  EXPECT_EQ(procome_30s_ts_easdu(a227_cot.data(), 6), 2);
  const std::vector<uint8_t> a2 = prueba::Bytes("02 81 01 01 ff 00");
  // TypeID 2 has no row, which gives -1 rather than a field code; a length of 0 gives the same.
  EXPECT_EQ(procome_30s_ts_easdu(a2.data(), 6), -1);
  EXPECT_EQ(procome_30s_ts_easdu(a2.data(), 0), -1);
  // A field the ASDU does not reach counts as different.
  const std::vector<uint8_t> corto = prueba::Bytes("05 81");
  EXPECT_EQ(procome_30s_ts_easdu(corto.data(), 2), 0);  // TypeID 5 checks only VSQ
  const std::vector<uint8_t> corto6 = prueba::Bytes("06 81 01");
  // VSQ 0x81 matches and COT is unchecked. FUN, at octet 4, lies beyond the three given, so it is
  // reported before the equally absent INF.
  EXPECT_EQ(procome_30s_ts_easdu(corto6.data(), 3), 4);
}

}  // namespace
