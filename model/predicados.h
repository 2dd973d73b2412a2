#pragma once
// Small questions the views and the session code ask of the device model:
// which table a setting shows, whether a setting or group holds differences or
// invalid values, which settings may be edited together, which acronyms name
// channel settings, which state a logic command is in. None changes the model.

#include <cstdint>

#include "model/nodos.h"
#include "model/recursos.h"

// Magnitude entry of a record: its number and its 4-byte value.
struct MAGNITUD_REG {
  int32_t numero;
  uint8_t valor[4];
};

// 0 for a setting without tables, else the device's current table (a table
// outside the device's range is reported and gives 0).
int DameTablaActualAjuste(const NODO_AJUSTE* p_ajuste);
// BIT_DIFF or BIT_INV set in the slot of a setting without tables, in any
// table (todas) or in the current table.
bool TieneBitAjusteEnTablas(const NODO_AJUSTE* p_ajuste, int32_t tipo_bit, bool todas);
// Any setting below the group, at any depth, in any table.
bool TieneBitGrupoEnTablas(const GRUPO_AJUSTES* p_grp, int32_t tipo_bit);
bool TieneBitElementoEnTablas(const ELEM_AGR& elem, int32_t tipo_bit, bool todas);
// True for every setting type the program knows (tipo_aj).
bool EsTipoAjuste(int32_t tipo_aj);
bool EsAjusteMultieditable(const NODO_AJUSTE* p_ajuste);
// True for a setting of the profile marked 'K': the program neither edits nor
// sends it (a real, with or without its factor).
bool EsAjusteNoEnviable(const NODO_AJUSTE* p_ajuste);
// True for the action type whose echo is a date.
bool EsEcoDeFecha(int32_t tipo_acc);
bool EsAcronimoDeCanal(const char* acro);
bool EsAcronimoModAngCanal(const char* acro);
// True when the first occurrence of patron at or after inicio begins at most
// distancia characters after it.
bool BuscaPatronEnRango(const char* patron, const char* texto, int inicio, int distancia);
// State index of a logic command: the first state but the last whose mask and
// value match the command's echo, else the last; 0 with fewer than 2 states.
int DameIndiceOpcionMando(const NODO_ACCION* p_accion);
// Whether a logic command may be given option indice now: never the "no
// option" indexes; when the command's record holds states, only an option
// whose mask has the bit of the command's current state.
bool EsOpcionAccionHabilitada(const NODO_ACCION* p_accion, int32_t indice);
// Index of the logical input with that number, -1 when none.
int BuscaIndicePorClave(int32_t clave, int32_t n, const ELEM_LOG_ED* entradas);
// The option with that value; reported and null when absent.
const OPCION_ENUM* BuscaOpcionObligatoria(int32_t valor, int32_t n, const OPCION_ENUM* ops);
const MAGNITUD_REG* BuscaMagnitudRegistro(int32_t numero, const MAGNITUD_REG* mags, int32_t n);
// Index of the command state whose text equals texto, -1 when none.
int BuscaIndiceTextoCfg(const ESTADO_MANDO* estados, int32_t n, const char* texto);
