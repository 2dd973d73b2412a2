#pragma once
// The oscillography records as the layers hand them over: the device's
// record as the protocol layer describes it (DESCRIPTOR_OSCILO) and the
// record behind each row of the oscillography list (INFO_OSC). They live
// here so that the profile side converts one into the other without knowing
// the protocol layer.

#include <climits>
#include <cstdint>

#include "model/fechas.h"

// A disturbance record of the device as the protocol layer lists it; 56
// octets. The channel counts and the frequency come from lists of ASDU 228
// (and the frequency from the status octet on XUM devices).
struct DESCRIPTOR_OSCILO {
  FECHA_HORA fecha;
  uint8_t horaDisparo_valida;
  FECHA_HORA horaDisparo;
  uint32_t num_analogicos;
  uint32_t num_digitales;
  uint8_t frecuencia_valida;
  float frecuencia;
  uint16_t numero;
};

// States of an oscillography list record.
constexpr int32_t OSC_EN_EQUIPO = 0;   // held by the device only
constexpr int32_t OSC_COMPLETO = 1;    // collected and written here
constexpr int32_t OSC_GUARDADO = 2;    // saved under a user's name or opened from files

// The base path of a record the device still holds.
constexpr const char* kPathOsciloEnEquipo = "********";

// One record of a device's oscillography list; each allocated alone, owned by
// the device's list.
struct INFO_OSC {
  FECHA_HORA_REG fecha;           // first sample; bad-format bit when not valid
  uint8_t disparo_valido;         // 1 when the trigger time is valid
  FECHA_HORA_REG fecha_disparo;
  int32_t num_analogicos;
  int32_t num_digitales;
  uint8_t frecuencia_valida;      // 1 when the frequency code is valid
  int32_t frecuencia;             // 0 = 50 Hz, 1 = 60 Hz
  int16_t numero;                 // the device's number of the record
  int32_t estado;                 // OSC_EN_EQUIPO, OSC_COMPLETO, OSC_GUARDADO
  char path[PATH_MAX];            // COMTRADE files without extension
  uint8_t marcado;                // selection mark kept across refills
  uint8_t binario;                // 1 when the .dat file is binary
};

// The channels of an XUM-kind record request: the record, the positions
// (bit i = position i + 1) and the bars (bit i = bar i + 1; bit 15 set by the
// list once the choice is made).
struct SEL_CANALES_OSC {
  uint16_t numero;
  uint32_t posiciones;
  uint16_t barras;
};
