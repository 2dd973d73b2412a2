#pragma once
// The tables a device record copies from its profile and CFG file: signals,
// signal groups, magnitudes, logic commands, event types, FILESET entries and
// related-settings checks. They are allocated with the C allocator (zeroed)
// and freed with the device record.

#include <cstdint>

// One signal. The local universal number comes first: lookups step through
// the table by it.
struct REC_SEN {
  int32_t num_sen_univ;  // local universal number
  int32_t num_sen_part;  // the device's own number
  char conect_sen;
  char nivel_pulso;
  char clase_sen;        // class letter
  int32_t num_rel_1;     // two further numbers, -1 when absent
  int32_t num_rel_2;
  char acronimo[12];
};

// Signal group: class letter and name.
struct GRUPO_SENIALES {
  char clase_sen;
  char texto_clase_sen[129];
};

// Option of a magnitude (texts of enumerated values).
struct OPCION_MAG {
  int32_t valor;
  char texto[32];
};

// One magnitude.
struct REC_MAG {
  int32_t num_univ;
  int32_t num_part;
  int32_t tipo_mag;  // MENTERO, MFLOAT, MFLOAT_DIST
  char texto[128];
  char unidades[32];
  float factor;
  char mod_arg;
  char fase;
  int32_t num_decs;
  int32_t num_ops;
  OPCION_MAG* p_ops;
  char identificador[12];
};

// Command state of a logic command: its text, and the echo bits (mask) that
// must hold the value for the command to be in this state.
struct ESTADO_MANDO {
  char texto[32];
  uint32_t mascara;
  uint32_t valor;
};

constexpr int MAX_OPCIONES_MANDO = 16;

// Command record of a logic element.
struct REC_MANDO {
  char acro[64];
  char texto[64];
  // The element acronyms whose echoes make the command's echo word, bit i for
  // element i; with at least one, options are enabled by mask.
  int32_t num_opciones;
  char opciones[MAX_OPCIONES_MANDO][96];
  int32_t num_estados;
  ESTADO_MANDO* estados_mando;
};

// Event type: number and text.
struct TIPO_SUCESO {
  int32_t num_suceso;
  char texto[64];
};

// FILESET entry of a setting.
struct ENTRADA_FILESET {
  char codigo[10];  // the fileSet identifier
  char acro_ajuste[96];
  char conversion[98];
  int32_t tipo;     // 0 to 4
  char texto[96];   // kind 2
  int32_t numero;
};

// Related-settings check: its name and the settings it looks at.
struct VALIDACION_RELACIONADA {
  char nombre[96];
  int32_t num_ajustes;
  char acros[24][96];
};

// Settings shown with a status element or group (the profile's
// ESTADOS_CONCATENADOS block).
struct ESTADO_CONCATENADO {
  char acro_estado[96];
  int32_t num_ajustes;  // 0 to 4
  char acros_ajustes[4][96];
  uint8_t flags[4];
};
struct CAB_ESTADOS_CONCATENADOS {
  int32_t num;
  ESTADO_CONCATENADO* p_entradas;
};

// Unit ranges: a unit is an ordered run of ranges, each a name (the key that
// elements name), the text shown and its scale against the other ranges.
constexpr int MAX_TRAMOS_UNIDAD = 16;
struct tramo_unidad {
  char nombre[48];
  char texto[48];
  float factor;
};
struct UNIDAD_TRAMOS {
  int32_t num_tramos;  // 1 to MAX_TRAMOS_UNIDAD
  tramo_unidad tramos[MAX_TRAMOS_UNIDAD];
};
struct LISTA_UNIDADES {
  int32_t num_unidades;
  UNIDAD_TRAMOS* p_unidades;
};

// Free a command table (with each record's states) and a magnitude table
// (with each record's options); a count that does not match its array is
// reported.
void LiberaRecMandos(int32_t n, REC_MANDO* p);
void LiberaRecMags(int32_t n, REC_MAG* p);
