#pragma once
// The three device forms of a fault record and the normalised record each is
// brought to before it becomes a local fault record (model/falta_p30.h):
//   TPFICHEROCP30  a fixed layout: three CP56Time2a tags, n signal numbers
//                  and their state bits, m magnitudes with their pre-fault
//                  and fault values, k general magnitudes (REGFALTA_PPR0);
//   TPFICHEROCP127 the fields of format 127 of the profile's fault forms:
//                  the three tags and up to six general magnitudes
//                  (REGFALTA_PPR0_CP127);
//   TPFICHEROPRO   the fields of the format the device announces: tags, unit
//                  blocks and magnitudes (REGFALTA_PPR0_PRO).
// A record whose counts or fields do not fit its normalised record, or whose
// fields reach past the device record, is refused as a whole.

#include <cstdint>

constexpr int TAM_ETIQUETA_FALTA = 7;
// Room of the normalised records.
constexpr int MAX_SENIALES_PPR0 = 512;
constexpr int MAX_OCTETOS_ESTADO_PPR0 = MAX_SENIALES_PPR0 / 8;
constexpr int MAX_MAGS_PPR0 = 256;
constexpr int MAX_MAGS_GEN_PPR0 = 128;
constexpr int MAX_MAGS_GEN_PPR0_CP127 = 6;
constexpr int MAX_SENIALES_PPR0_PRO = 256;
constexpr int MAX_ESTADOS_PPR0_PRO = 32;
constexpr int MAX_MAGS_PPR0_PRO = 32;
constexpr int MAX_MAGS_GEN_PPR0_PRO = 16;
// The largest value a magnitude field holds.
constexpr int TAM_VALOR_FALTA = 4;
// The format number of the TPFICHEROCP127 form.
constexpr int32_t FORMATO_FALTA_CP127 = 127;

// The field kinds of the profile's fault forms; an unknown keyword reads as
// none of them and is passed over.
enum CAMPO_FALTA : int32_t {
  FALUNDISP = 0,
  FALUNIDADES = 1,
  FALHORAI = 2,
  FALHORAD = 3,
  FALHORAF = 4,
  FALMAGNITUD = 5,
  FALMAGPREFALTA = 6,
  FALMAGPOSFALTA = 7,
  NOUSADA = 8,
};

// The three time tags in the order start, trip order, end.
enum { HORA_INICIO = 0, HORA_DISPARO = 1, HORA_FIN = 2 };

struct MAG_GEN_PPR0 {
  uint16_t num_mag;
  uint8_t valor[TAM_VALOR_FALTA];
};

struct MAG_PPR0 {
  uint16_t num_mag;
  uint8_t prefalta[TAM_VALOR_FALTA];
  uint8_t falta[TAM_VALOR_FALTA];
};

struct REGFALTA_PPR0 {
  uint8_t horas[3][TAM_ETIQUETA_FALTA];
  uint16_t num_seniales;
  uint16_t seniales[MAX_SENIALES_PPR0];
  uint8_t estados[MAX_OCTETOS_ESTADO_PPR0];  // the state of signal i is bit i mod 8 of octet i div 8
  uint16_t num_mags;
  MAG_PPR0 mags[MAX_MAGS_PPR0];
  uint16_t num_mags_gen;
  MAG_GEN_PPR0 mags_gen[MAX_MAGS_GEN_PPR0];
};

// Always six general entries; those the format does not fill are zero.
struct REGFALTA_PPR0_CP127 {
  uint8_t horas[3][TAM_ETIQUETA_FALTA];
  MAG_GEN_PPR0 mags_gen[MAX_MAGS_GEN_PPR0_CP127];
};

struct REGFALTA_PPR0_PRO {
  uint8_t horas[3][TAM_ETIQUETA_FALTA];
  uint16_t num_seniales;
  uint16_t seniales[MAX_SENIALES_PPR0_PRO];
  uint8_t estados[MAX_ESTADOS_PPR0_PRO];  // one octet per signal, 0 or 1
  uint16_t num_mags;
  MAG_PPR0 mags[MAX_MAGS_PPR0_PRO];
  uint16_t num_mags_gen;
  MAG_GEN_PPR0 mags_gen[MAX_MAGS_GEN_PPR0_PRO];
};

// The value of a fault-type or trip-type field: the phase code in its first
// three characters ("AN " 1 ... "TRF" 10) as a float; 0 for any other text
// (a field of fewer than three octets is compared as it stands).
float ValorCodigoFase(const uint8_t* campo, int32_t tamanio);
