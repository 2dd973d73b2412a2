#pragma once
// Integers held low byte first, as frames and the program's binary files
// carry them. Byte by byte, so any address will do and the host's own byte
// order never shows.

#include <cstdint>
#include <vector>

inline uint16_t Lee16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t Lee32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A signed field: the same four bytes in two's complement.
inline int32_t LeeEntero32(const uint8_t* p) {
  return static_cast<int32_t>(Lee32(p));
}

inline void Escribe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void Escribe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Appends the four bytes of v.
inline void Anade32(std::vector<uint8_t>* bytes, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
