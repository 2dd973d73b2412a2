#pragma once
// Cell arrays of the logic blocks written field by field, as the settings
// views fill them, for the tests of the logic codecs and transfers.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/orden_bytes.h"
#include "protocol/logica_p30.h"

namespace prueba {

// Block 0: cell k's operand list (its count and slots).
inline void Entrada(std::vector<uint8_t>& celdas, std::size_t k, std::initializer_list<uint32_t> operandos) {
  uint8_t* c = celdas.data() + k * kTamCeldaEntrada;
  Escribe32(c, static_cast<uint32_t>(operandos.size()));
  std::size_t i = 0;
  for (uint32_t s : operandos) Escribe32(c + 4 + 4 * i++, s);
}

inline uint8_t* CeldaLogica(std::vector<uint8_t>& celdas, std::size_t k) {
  return celdas.data() + k * kTamCeldaLogica;
}

// Blocks 1 to 3: list 1 or 2 of cell k.
inline void Lista(std::vector<uint8_t>& celdas, std::size_t k, int lista, std::initializer_list<uint32_t> operandos) {
  uint8_t* c = CeldaLogica(celdas, k) + (lista == 1 ? 0 : 132);
  Escribe32(c, static_cast<uint32_t>(operandos.size()));
  std::size_t i = 0;
  for (uint32_t s : operandos) Escribe32(c + 4 + 4 * i++, s);
}

inline void Modo(std::vector<uint8_t>& celdas, std::size_t k, uint32_t modo) {
  Escribe32(CeldaLogica(celdas, k) + 264, modo);
}

// Block 1: the delay in seconds.
inline void Retardo(std::vector<uint8_t>& celdas, std::size_t k, float segundos) {
  uint32_t bits;
  std::memcpy(&bits, &segundos, sizeof bits);
  Escribe32(CeldaLogica(celdas, k) + 268, bits);
}

// LED blocks: the timer element.
inline void TemporizadorLed(std::vector<uint8_t>& celdas, std::size_t k) {
  Escribe32(CeldaLogica(celdas, k) + 268, 1);
}

inline uint32_t CampoCelda(std::vector<uint8_t>& celdas, std::size_t k, std::size_t campo) {
  return Lee32(CeldaLogica(celdas, k) + campo);
}

inline float RetardoCelda(std::vector<uint8_t>& celdas, std::size_t k) {
  const uint32_t bits = CampoCelda(celdas, k, 268);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace prueba
