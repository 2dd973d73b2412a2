#pragma once
// The local historical record: what a device's historical log (maxima and
// minima of its magnitudes) becomes once read, as the device model and the
// record views take it from the protocol layer.

#include <cstddef>
#include <cstdint>

#include "model/fechas.h"
#include "model/registros.h"

// One entry: four magnitude numbers (0xFFFF where the list ends early) and
// the maximum and minimum reached, each the device's four octets as they
// came (an IEEE single in the device forms the profiles use).
struct MAGNITUD_HISTORICOS {
  uint16_t num_mags[4];
  float maximo;
  float minimo;
};

struct REGHISTORICOS {
  FECHA_HORA hora;
  int32_t n;  // entries in use, 0 to MAX_MEDS_HISTORICO
  MAGNITUD_HISTORICOS entradas[MAX_MEDS_HISTORICO];
};

// The profile's data type REGHISTORICOS gives this size; views and files
// rely on the layout.
static_assert(sizeof(MAGNITUD_HISTORICOS) == 16);
static_assert(offsetof(REGHISTORICOS, n) == 16);
static_assert(offsetof(REGHISTORICOS, entradas) == 20);
static_assert(sizeof(REGHISTORICOS) == 276);
