#pragma once
// Units of setting and status values: the range of a unit that suits the
// size of a value, the unit texts of settings, status elements and actions,
// and the limits of settings whose unit a selector chooses.
//
// Unit texts come from the profile and pass the data dictionary of the
// translator; they are shown as printed text (TextoDeSalida, core/formato.h),
// never used as formats. A unit that cannot be resolved reads "***".

#include <cstdint>
#include <string>
#include <vector>

#include "model/nodos.h"
#include "model/recursos.h"

// The range with that name (exact) and every range after it in its unit,
// from the first unit that has it; empty when none has it.
std::vector<tramo_unidad> BuscaTramosUnidad(const char* nombre, const LISTA_UNIDADES* lista);

// The range for a value: the first one while |valor| < 1 or the unit has one
// range; otherwise the last range whose scale against the first the value
// still reaches. *escala (chosen factor / first factor) is what the value is
// divided by before it is shown with the range's text. Empty ranges are
// reported and give no range and scale 1.
void EligeTramoUnidad(const std::vector<tramo_unidad>& tramos, double valor, tramo_unidad* elegido, double* escala);

// The text shown for a unit name: the text of its range (or the name itself
// when no unit has it), translated. The result lives in one buffer per
// thread that the next call overwrites.
const char* DameTextoUnidad(const char* nombre, const LISTA_UNIDADES* lista);

// Unit text of a setting for one table of one copy (REMOTO or LOCAL); false
// with an empty text for a setting type that has none (reported).
bool DameTextoUnidadesAjuste(std::string& texto, NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem);

// Unit text of a status element as shown beside its value: the range its
// received value calls for, the first range before any value arrives, or the
// composed text of a selector-driven unit that does not resolve to one name.
// False with an empty text for a status type without units (reported).
bool DameTextoUnidadesEstado(std::string& texto, NODO_ESTADO* p_est);

// Unit name of a status element. "UNIDBIT" and "UNIDGRUPO" units are chosen
// by selector settings in the device's active table; true when the text is a
// single unit name, false when it is a composed or incomplete text to show as
// it stands ("?[?]" with no table known, "t[?]" with no selector value,
// "[V,-,?][t]" for a group that disagrees).
bool DameNombreUnidadEstado(std::string& texto, NODO_ESTADO* p_est);

// The name of the first range, over all units, whose text is the element's
// unit acronym; otherwise the acronym itself.
void DameTextoUnidadAjuste(std::string& texto, const NODO_AJUSTE* p_ajuste);
void DameTextoUnidadEstado(std::string& texto, const NODO_ESTADO* p_est);

// Unit name of a setting of types 7, 8 and 62 for the unit its selectors
// give in that table and copy; "***" when the copy holds no selector value,
// and after the report for another type or unit.
std::string DameUnidadAjusteUnidBit(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem);

// Limit tipo_val (T_VAL_INF .. T_NUM_DECS) of a type 7 (type 8) setting for
// the unit its selectors give in that table and copy, or, when the copy holds
// none, the unit they fall back on (DameValorSelectorUnidad); decimals come
// as a float. 0 after a report.
float DameLimiteAjusteUnidBit(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem, int32_t tipo_val);
float DameLimiteAjusteUnid3Fases(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem, int32_t tipo_val);
// The default (tipo_val T_VAL_DEF) of a type 62 setting for its unit, chosen
// as for the limits; 0 after a report.
int32_t DameDefectoEnumUnidBit(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem, int32_t tipo_val);

// Units text of an action of types A_BIT_ECO to A_SINCRONIZA. A logic
// command has no units: empty, or with volcado the dump of its element and
// options, one "[acro=..,masc=..,texto=..]" line each. Another type is
// reported and gives an empty text.
std::string DameUnidadesAccion(const NODO_ACCION* p_acc, bool volcado);
