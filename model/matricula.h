#pragma once
// A card position of a device's model code (matriculation): read by the
// device model and filled when a live session opens.

#include <cstdint>

struct POS_INF_MATRICULA {
  char E_S_L;            // 0, 'I', 'V' or 'X'
  int32_t num_tarjetas;  // 0 absent, 1 one board, 2 both boards
};

constexpr int NUM_POS_MATRICULA = 32;
