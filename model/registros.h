#pragma once
// Records of a device's record lists and its signal selection table. The
// lists own their records, each allocated alone; the selection table is one
// array built when the session opens.

#include <cstdint>

#include "model/fechas.h"

constexpr int MAX_MAGS_SUCESO = 16;
constexpr int MAX_MEDS_HISTORICO = 16;

// A magnitude carried by an event: its universal number and the 4 bytes of its
// value as one word (a float's bits for MFLOAT, a signed integer for MENTERO).
struct MAG_SUCESO {
  int32_t num_mag;
  uint32_t valor;
};

struct SUCESO_REG {
  FECHA_HORA_REG fecha;
  uint8_t convertido;    // 1 when the device model knows the event number
  int32_t posic_ac_des;  // -1 for a known event, else the event bit sent with it
  int32_t num_suc;
  int32_t n_mags;        // the first n_mags entries hold values, 0 to 16
  MAG_SUCESO mags[MAX_MAGS_SUCESO];
  uint8_t seleccionado;
  uint8_t guardado;
};

// One measurement of a historical record: up to four magnitude numbers (a
// shorter list ends with -1, the places after it -1 too) and the minimum and
// maximum reached.
struct MED_HISTORICO {
  int32_t num_mags[4];
  float minimo;
  float maximo;
};

struct HISTORICO_REG {
  FECHA_HORA_REG fecha;
  int32_t n_meds;  // 0 to 16
  MED_HISTORICO meds[MAX_MEDS_HISTORICO];
  uint8_t seleccionado;
  uint8_t guardado;
};

// A fault record of the record lists, as the session layer receives it from
// a device: the three times, the signals {universal number, 0 or 1}, the
// magnitudes before and during the fault and the general magnitudes. Values
// keep the 4 octets the device gave as one word (a float's bits for the
// fault type and float magnitudes).
constexpr int MAX_SENIALES_FALTA_COM = 512;
constexpr int MAX_MAGS_FALTA_COM = 256;
constexpr int MAX_MAGS_GEN_FALTA_COM = 128;

struct SENIAL_FALTA_COM {
  int32_t num_senial_univ;
  int32_t valor_senial;
};

struct MAG_FALTA_COM {
  int32_t num_mag;
  int32_t valor_prefalta;
  int32_t valor_falta;
};

struct MAG_GEN_FALTA_COM {
  int32_t num_mag;
  int32_t valor;
};

struct FALTA_COM {
  FECHA_HORA_REG inicio_falta;
  FECHA_HORA_REG orden_disparo;
  FECHA_HORA_REG fin_falta;
  int32_t num_seniales;
  SENIAL_FALTA_COM seniales[MAX_SENIALES_FALTA_COM];
  int32_t num_m_a_d;
  MAG_FALTA_COM m_a_d[MAX_MAGS_FALTA_COM];
  int32_t num_m_gen;
  MAG_GEN_FALTA_COM m_gen[MAX_MAGS_GEN_FALTA_COM];
};
static_assert(sizeof(FALTA_COM) == 8264);

// A fault record of the faults list: what the list, the fault report and
// the record exports show, converted from the device's FALTA_COM. Each is
// allocated alone and owned by the device's list.
constexpr int MAX_S_A_D = 512;
constexpr int MAX_S_GEN = 512;
constexpr int MAX_MAG_A_D = 256;
constexpr int MAX_MAG_GEN = 128;

struct SENIAL_FALTA {
  int32_t num_senial_univ;  // -1 none
  int32_t valor_senial;     // 0 or 1 in the low byte
};

// The pickup signal [0] and the trip signal [1] of one protection unit.
struct PAR_S_A_D {
  SENIAL_FALTA ss_a_d[2];
};

struct MAG_A_D {
  int32_t num_mag_univ;
  int32_t valor_prefalta;  // device units
  int32_t valor_falta;
};

struct MAG_GEN {
  int32_t num_mag_univ;
  int32_t valor;
};

struct FALTA_REG {
  FECHA_HORA_REG fecha_inicio;
  FECHA_HORA_REG fecha_disparo;
  FECHA_HORA_REG fecha_fin;
  char texto_tipo_falta[32];  // "************" when the record carries none
  int32_t mag_tipo_falta;     // -1 none
  uint8_t valor_tipo_falta;
  char texto_tipo_disparo[32];
  int32_t mag_tipo_disparo;
  uint8_t valor_tipo_disparo;
  int32_t num_s_a_d;
  PAR_S_A_D s_a_d[MAX_S_A_D];
  int32_t num_s_gen;
  SENIAL_FALTA s_gen[MAX_S_GEN];
  int32_t num_m_a_d;
  MAG_A_D m_a_d[MAX_MAG_A_D];
  int32_t num_m_gen;
  MAG_GEN m_gen[MAX_MAG_GEN];
  uint8_t marcado;   // selection mark kept across refills
  uint8_t guardado;  // 1 once saved to a file
};

// What the record request dialog asks for: tipo_peticion bits 0-2 all (0),
// the first (1), the last (2) or between the two dates (3); bit 3 pending
// records only. The dates are set between dates only.
constexpr int32_t PET_TODOS = 0;
constexpr int32_t PET_PRIMERO = 1;
constexpr int32_t PET_ULTIMO = 2;
constexpr int32_t PET_ENTRE_FECHAS = 3;
constexpr int32_t PET_PENDIENTES = 8;

struct PETICION_REGISTROS {
  int32_t tipo_peticion;
  FECHA_HORA_REG fecha_inicial;
  FECHA_HORA_REG fecha_final;
};

// A row of the signal selection table (digital signals and analog magnitudes
// the device can be told to force).
struct FILA_SENIAL {
  int32_t tipo;           // 0 digital signal, 1 analog magnitude
  int32_t estado;         // 0 unchanged, 1 modified, 2 sent
  int32_t ind_sen_o_mag;  // index in the device's signal or magnitude table
  int32_t ind_estado;     // index in the status element list, -1 when none
  char texto[260];
  char texto_estado[260];  // path of the status element's groups
  char acronimo[260];
  uint8_t valor_digital;
  uint16_t valor_analogico;
  char unidades[32];
  int64_t fecha_cambio;  // seconds since 1970 of the last sending, 0 never
  int32_t num_univ;
  int32_t num_part;
  int32_t valores_mag[2];  // copied from the magnitude table
};
// The device record keeps a copy of the current row in a field of this size.
static_assert(sizeof(FILA_SENIAL) == 856);
