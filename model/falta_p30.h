#pragma once
// The fault record as the protocol layer hands it out (the profile data type
// REGFALTAS): the three times of the fault, its signals with their states,
// its magnitudes before and during the fault and its general magnitudes.
// Numbers are still the device's own; the session layer makes them local.
// It lives in the model so that the profile side converts it without the
// protocol layer.

#include <cstdint>

#include "model/fechas.h"

constexpr int MAX_SENIALES_FALTA = 512;
constexpr int MAX_MAGS_FALTA = 256;
constexpr int MAX_MAGS_GEN_FALTA = 128;

struct SENIAL_FALTA_LOCAL {
  int32_t num_senial;
  uint8_t estado;  // 0 or 1
};

// Values are the 4 octets the device sent (a float's or an integer's),
// unless a conversion of the protocol layer replaced them.
struct MAG_FALTA_LOCAL {
  int32_t num_mag;
  uint8_t prefalta[4];
  uint8_t falta[4];
};

struct MAG_GEN_FALTA_LOCAL {
  int32_t num_mag;
  uint8_t valor[4];
};

// Entries beyond a count are zero.
struct REGFALTA_LOCAL {
  FECHA_HORA inicio_falta;
  FECHA_HORA orden_disparo;
  FECHA_HORA fin_falta;
  uint32_t num_seniales;
  SENIAL_FALTA_LOCAL seniales[MAX_SENIALES_FALTA];
  uint32_t num_mags;
  MAG_FALTA_LOCAL mags[MAX_MAGS_FALTA];
  uint32_t num_mags_gen;
  MAG_GEN_FALTA_LOCAL mags_gen[MAX_MAGS_GEN_FALTA];
};
// The size the profile's data type REGFALTAS gives it.
static_assert(sizeof(REGFALTA_LOCAL) == 8252);
