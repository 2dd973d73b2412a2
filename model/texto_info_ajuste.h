#pragma once
// The additional-information text of a setting as the settings list shows it
// (its limits, default and options), its units text, the paths of a setting
// and of a group, and which settings are edited in a form view of their own;
// the group summaries compare these texts whole. While the settings views
// show internal data (ValoresFormateados() 0) the texts carry the model's
// own fields, in the exports too.

#include <cstdint>
#include <string>

#include "model/nodos.h"

// ind_tabla is not used: the limits are the same in every table. The list
// shows only the values of a choice of more than 16 options; the fileSet
// document asks for full lists, every option with its text. Either way no
// option is added once the text passes 200 characters.
std::string TextoInfoAjuste(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, bool listas_completas = false);
// The same for an element of a group (a row of the settings list): empty
// for anything but a setting.
std::string TextoInfoItemAjuste(const ELEM_AGR& elemento, bool listas_completas = false);

// The limits as plain comma-separated values, for the profile listings:
// booleans, integers, floats, texts and enumerations have their own forms,
// every other type keeps its information text; accents of a, e, i, o and u
// are dropped.
std::string TextoLimitesAjuste(NODO_AJUSTE* p_ajuste);

// The units of a setting in the device's current table: for a setting whose
// unit follows a selector, the device copy's units and the PC copy's, joined
// by a comma; for every other the PC copy's. Internal view: its acronyms,
// texts and value bits per table.
std::string TextoInfoAdicionalAjuste(NODO_AJUSTE* p_ajuste);

// The logic settings, which the settings views edit in a form view of their
// own; a type the program does not know is reported and gives false.
bool EsAjusteDialogable(int32_t tipo_aj);

// The group's text, then its parents' up to the top ("a\b\c" from the top
// down), in front of ruta when it is given; with con_equipo the session and
// device in front ("\sesion\equipo\a\b\c").
std::string DameRutaAgrupacionAjustes(const GRUPO_AJUSTES* p_grp, bool con_equipo = false, std::string ruta = {});
// The setting's text after its groups' path ("grupo\sub\ajuste").
std::string DameRutaAjuste(const NODO_AJUSTE* p_ajuste, bool con_equipo);
