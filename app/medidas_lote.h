#pragma once
// The measures file of a batch GETMEAS: one element a line, "name,kind", the
// kind a decimal number (0 a byte, 1 a float, 2 a 32-bit integer). Empty
// lines are skipped. It comes from outside the program, so its size, its
// lines and its names are bounded before anything is kept, and a line the
// command could not read exactly as written refuses the whole file.

#include <cstdint>
#include <string>
#include <vector>

#include "sessions/comandos_lote.h"

// The measurement list holds this many elements.
constexpr int kMaxMedidasLote = 256;
// No list of 256 short lines comes near this; a larger file is not one.
constexpr std::uintmax_t kMaxFicheroMedidas = 1 << 20;

enum class LecturaMedidas {
  kBien,
  kNoAbre,      // the file cannot be opened for reading
  kIncorrecto,  // a line of another field count, without a name or with a name too long, a kind other
                // than 0, 1 or 2 written as a decimal number, too many elements, none at all, too large
};

// Reads the file into medidas (emptied first); on kIncorrecto the elements
// read so far are dropped, so the command never runs on half a list.
LecturaMedidas LeeFicheroMedidas(const char* path, std::vector<MEDIDA_CLI>* medidas);
