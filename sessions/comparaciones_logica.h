#pragma once
// Comparisons of fixed-layout values: the entries of the logic settings
// (the logic-blocks view shows which were edited) and the sort key of the
// tabulated-data rows. MAC values compare with SonDistintasMAC and
// EsMenorOIgualMAC (core/servicios_sesion.h).

#include <cstdint>

#include "model/edicion_bloques.h"
#include "model/info_adic.h"

// A slot counts by its signal number (bits 0 to 15) and its negation (bit
// 16); the bits above are not part of the entry.
constexpr uint32_t MASCARA_ENTRADA_LOGICA = 0x1FFFF;

// True when any of the 8 slots or the OR/AND field differs.
bool DifiereBloqueEntradas(const DATOS_ED8KVE_FIS& a, const DATOS_ED8KVE_FIS& b);
// True when any of the 9 slots, the OR/AND field, the memorised flag or the
// time differs.
bool DifiereBloqueLed(const DATOS_LEDS& a, const DATOS_LEDS& b);
// True when any of the 16 slots, the OR/AND field or the time differs.
bool DifiereBloqueSalida(const DATOS_SDS& a, const DATOS_SDS& b);
// The red mark of the logic-blocks form: both copies of the setting exist
// and block ind of the kind differs between them. False for a block the
// setting has not.
bool BloqueDifiere(NODO_AJUSTE* p_ajuste, ClaseBloque clase, int32_t ind);

// Sort key of a tabulated-data row: a word, then five bytes, all unsigned.
struct CLAVE_DATO_TABULADO {
  uint32_t palabra;
  uint8_t octetos[5];
};
// A strict order: true when a sorts before b (the first difference decides).
bool MenorClaveDatoTabulado(const CLAVE_DATO_TABULADO& a, const CLAVE_DATO_TABULADO& b);
