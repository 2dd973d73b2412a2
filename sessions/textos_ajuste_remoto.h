#pragma once
// Diagnostic texts of a setting's or status element's protocol description
// (the internal views and the settings dump), the path of a settings group,
// and the reconciliation of the active table with the companion tool's.

#include <string>

#include "model/texto_info_ajuste.h"  // DameRutaAgrupacionAjustes

struct NODO_AJUSTE;
struct NODO_ESTADO;
struct GRUPO_AJUSTES;
struct LOGICAL_DEVICE;

// "tipo_remoto=%s,c=%03u, g=%03u, o=%03u, u=%03u, off=%d, n_r=%d, i_b=%d,
// n_s_loc=(0X%04x,%d), par=%s", or "No disponible" (translated).
std::string DameTextoTipoRemotoAjuste(const NODO_AJUSTE* p_aju);
// Where the device keeps the setting, in the words of the missing-settings
// list: its set, group and order numbers ("2, 3, 4"), or "No disponible"
// (translated).
std::string DameTextoConjuntoGrupoOrdenAjuste(const NODO_AJUSTE* p_aju);
// "ref=%s" (EFLOAT_ANG_ANG), "ref=%s; Re=%s, Im=%s" (EFLOAT_ANG_RE_IM), else
// the element's protocol position text.
std::string DameTextoRefEstado(const NODO_ESTADO* p_est);
// One line of the settings dump; empty when the setting has no description.
std::string VuelcaAjusteRemoto(const NODO_AJUSTE* p_aju);
// After the active table is read: a companion tool's table that is unset
// takes the device's; one that differs is told to the user.
void NormalizaTablaCID(LOGICAL_DEVICE* p_LD);
