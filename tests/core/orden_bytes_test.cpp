/*
 * Checks the helpers that store and load 16-bit and 32-bit integers with the low byte first. Each
 * case spells out its expected bytes, because a write and read that shared the same wrong order
 * would still agree with each other. The buffer is therefore compared byte by byte before the
 * value is read back from the same offset.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/orden_bytes.h"

namespace {

// Every field is written and read at each offset of a buffer filled with a
// guard byte, so a helper that wrote a neighbour or read the host's own byte
// order at an odd address shows.
constexpr uint8_t kGuarda = 0xA5;

TEST(OrdenBytes, SixteenBitFieldsAtEveryOffset) {
  struct Caso {
    uint16_t valor;
    std::array<uint8_t, 2> bytes;
  };
  const Caso casos[] = {
      {0x0000, {0x00, 0x00}}, {0x0001, {0x01, 0x00}}, {0x0100, {0x00, 0x01}},
      {0x1234, {0x34, 0x12}}, {0x80FF, {0xFF, 0x80}}, {0xFFFF, {0xFF, 0xFF}},
  };
  for (const Caso& c : casos) {
    for (std::size_t desp = 0; desp < 4; ++desp) {
      std::array<uint8_t, 8> b;
      b.fill(kGuarda);
      Escribe16(b.data() + desp, c.valor);
      for (std::size_t i = 0; i < b.size(); ++i) {
        // For 0x1234 at offset 1 the buffer must read A5 34 12 A5 and guard bytes from there on.
        const uint8_t esperado = i == desp ? c.bytes[0] : i == desp + 1 ? c.bytes[1] : kGuarda;
        EXPECT_EQ(b[i], esperado) << std::hex << c.valor << " offset " << desp << " byte " << i;
      }
      EXPECT_EQ(Lee16(b.data() + desp), c.valor) << std::hex << c.valor << " offset " << desp;
    }
  }
}

TEST(OrdenBytes, ThirtyTwoBitFieldsAtEveryOffsetSignedAndUnsigned) {
  struct Caso {
    uint32_t valor;
    int32_t con_signo;
    std::array<uint8_t, 4> bytes;
  };
  const Caso casos[] = {
      {0x00000000u, 0, {0x00, 0x00, 0x00, 0x00}},
      {0x00000001u, 1, {0x01, 0x00, 0x00, 0x00}},
      {0x12345678u, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {0x7FFFFFFFu, INT32_MAX, {0xFF, 0xFF, 0xFF, 0x7F}},
      {0x80000000u, INT32_MIN, {0x00, 0x00, 0x00, 0x80}},
      {0xFFFFFFFEu, -2, {0xFE, 0xFF, 0xFF, 0xFF}},
      {0xFFFFFFFFu, -1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0x00FF0080u, 0x00FF0080, {0x80, 0x00, 0xFF, 0x00}},
  };
  for (const Caso& c : casos) {
    for (std::size_t desp = 0; desp < 4; ++desp) {
      // Ten bytes leave three guard bytes after the field even at the last offset, 3 + 4 = 7, so
      // an overrun is caught inside the array.
      std::array<uint8_t, 10> b;
      b.fill(kGuarda);
      Escribe32(b.data() + desp, c.valor);
      for (std::size_t i = 0; i < b.size(); ++i) {
        const uint8_t esperado = i >= desp && i < desp + 4 ? c.bytes[i - desp] : kGuarda;
        EXPECT_EQ(b[i], esperado) << std::hex << c.valor << " offset " << desp << " byte " << i;
      }
      EXPECT_EQ(Lee32(b.data() + desp), c.valor) << std::hex << c.valor << " offset " << desp;
      EXPECT_EQ(LeeEntero32(b.data() + desp), c.con_signo) << std::hex << c.valor << " offset " << desp;
    }

    // The vector starts with one byte so that appending can be told from overwriting. The cast
    // keeps the bits: -2 becomes 0xFFFFFFFE and is appended as FE FF FF FF.
    std::vector<uint8_t> v = {kGuarda};
    Anade32(&v, static_cast<uint32_t>(c.con_signo));
    EXPECT_EQ(v, (std::vector<uint8_t>{kGuarda, c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]})) << std::hex << c.valor;
  }
}

}  // namespace
