#pragma once
// The local event record that leaves the protocol layer: one per event bit set
// in a device's event record. It lives here, beside the list records, so that
// the profile side converts it without knowing the protocol layer.
//
// Arrays of these records handed out by the protocol layer are made with
// new[]; whoever receives one frees it with delete[].

#include <cstddef>
#include <cstdint>

#include "model/fechas.h"

constexpr int MAX_MAGS_REGSUCESOS = 48;

// Flag bit of the record's time: the event's conversion entry has a second
// value other than 0.
constexpr uint32_t FH_SUCESO_VALOR2 = FH_BIT3;

// A magnitude of an event: its number and the 4 octets of its value as the
// device sent them (little-endian).
struct MAG_REGSUCESOS {
  int32_t num_mag;
  uint8_t valor[4];
};

struct REGSUCESOS {
  FECHA_HORA fecha;
  uint8_t convertido;    // 1 when the conversion table knew the register and bit
  int32_t posic_ac_des;  // -1 for a converted event, else the event bit (0 to 63)
  int32_t num_suc;       // the event number, or the register number when not converted
  int32_t n_mags;        // the first n_mags entries hold values
  MAG_REGSUCESOS mags[MAX_MAGS_REGSUCESOS];
};
static_assert(sizeof(FECHA_HORA) == TAM_FECHA_HORA);
static_assert(sizeof(MAG_REGSUCESOS) == 8);
static_assert(offsetof(REGSUCESOS, convertido) == 16);
static_assert(offsetof(REGSUCESOS, posic_ac_des) == 20);
static_assert(offsetof(REGSUCESOS, mags) == 32);
static_assert(sizeof(REGSUCESOS) == 416);
