#pragma once
// The event records of the protocol object (sucesos_p30.cpp): the normalised
// records of the three device forms, the field kinds of the event forms of a
// profile and the reader of the diagnostic answer file.
//
// The normalised records hold octets only, so they have no gaps: numbers in
// them are little-endian, and bit n of an activation or deactivation word is
// bit n mod 8 of its octet n div 8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/suceso_p30.h"

// Field kinds of the event forms.
enum CAMPO_SUCESO_P30 : int32_t {
  SUCHORA = 0,
  SUCREGISTRO = 1,
  SUCACTIVACIONES = 2,
  SUCMAGNITUD = 3,
  SUCDESACTIVACIONES = 4,
  SUCINFCH = 5,
  SUCUNIDADES = 6,
};

constexpr int MAX_MAGS_PPR0 = 16;
constexpr int MAX_MAGS_PPR0_CP127 = 8;
constexpr int TAM_HORA_PPR0 = 7;
// The fixed head of a format-0 record: time, register, the two bit words and
// the magnitude count; its magnitudes follow, 6 octets each.
constexpr int TAM_CABECERA_PPR0 = 18;
constexpr int TAM_MAG_PPR0 = 6;

struct MAG_PPR0 {
  uint8_t num_mag[2];
  uint8_t valor[4];
};

struct REGSUCESO_PPR0 {
  uint8_t hora[TAM_HORA_PPR0];
  uint8_t registro[2];
  uint8_t activaciones[4];
  uint8_t desactivaciones[4];
  uint8_t n_mags;
  MAG_PPR0 mags[MAX_MAGS_PPR0];
};

struct REGSUCESO_PPR0_PRO {
  uint8_t hora[TAM_HORA_PPR0];
  uint8_t registro[2];
  uint8_t activaciones[4];
  MAG_PPR0 mags[MAX_MAGS_PPR0];
  uint8_t n_mags;
  uint8_t desactivaciones[4];
};

struct REGSUCESO_PPR0_CP127 {
  uint8_t hora[TAM_HORA_PPR0];
  uint8_t registro[2];
  uint8_t activaciones[4];
  uint8_t desactivaciones[4];
  uint8_t infch;  // 0: the record carries no magnitudes
  uint8_t unidades[2];
  MAG_PPR0 mags[MAX_MAGS_PPR0_CP127];
  uint8_t n_mags;
  uint8_t cero;
};

static_assert(sizeof(MAG_PPR0) == TAM_MAG_PPR0);
static_assert(sizeof(REGSUCESO_PPR0) == 114);
static_assert(offsetof(REGSUCESO_PPR0, mags) == TAM_CABECERA_PPR0);
static_assert(sizeof(REGSUCESO_PPR0_PRO) == 114);
static_assert(sizeof(REGSUCESO_PPR0_CP127) == 70);

// The diagnostic answer file "trama.txt": a first line "<records>,<record
// size>", then one line whose hexadecimal digits are the records. False, with
// the reason traced and reported, when the file is missing, its counts are
// not a record run the answer buffer holds (record size 1 to 255, at most
// 65,536 octets in all), or the line holds fewer digits than the records.
bool LeeTramaSucesos(const char* path, uint8_t* tam_registro, std::vector<uint8_t>* datos);
