#pragma once
// The additional-information text of a setting as the settings list shows it
// (its limits, default and options, in the list's normal view), its units
// text, and which settings are edited in a form view of their own; the group
// summaries compare these texts whole.

#include <cstdint>
#include <string>

#include "model/nodos.h"

// ind_tabla is not used: the limits are the same in every table. The list
// shows only the values of a choice of more than 16 options; the fileSet
// document asks for full lists, every option with its text. Either way no
// option is added once the text passes 200 characters.
std::string TextoInfoAjuste(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, bool listas_completas = false);

// The limits as plain comma-separated values, for the profile listings:
// booleans, integers, floats, texts and enumerations have their own forms,
// every other type keeps its information text; accents of a, e, i, o and u
// are dropped.
std::string TextoLimitesAjuste(NODO_AJUSTE* p_ajuste);

// The units of a setting in the device's current table: for a setting whose
// unit follows a selector, the device copy's units and the PC copy's, joined
// by a comma; for every other the PC copy's.
std::string TextoInfoAdicionalAjuste(NODO_AJUSTE* p_ajuste);

// The logic settings, which the settings views edit in a form view of their
// own; a type the program does not know is reported and gives false.
bool EsAjusteDialogable(int32_t tipo_aj);
