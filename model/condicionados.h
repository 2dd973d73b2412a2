#pragma once
// Settings that depend on others. On KVE devices a unit-conditioned setting
// (types 7, 8, 62) has two value sets, and enumeration selectors with tables
// choose which one applies in each table. On HAZ and PUQ devices a
// factor-scaled setting (types 4, 24) is multiplied by factor settings and
// divided by divisor settings, and a type-9 setting takes the value of the
// factor setting its selector chooses. The links are recorded once, when the
// model is built; editing the PC copy of a selector or factor then carries the
// change to the settings it conditions, each change recounted and announced to
// the main window (WM_REPINTA_AJUSTES).
//
// Selector values are the 32 bits as stored (an enumeration's value, a real's
// bit pattern); factor values are reals. Every check reports and carries on;
// a link list holds at most MAX_AJUSTES_CONDICIONADOS settings.

#include <cstdint>

#include "model/logical_device.h"
#include "model/nodos.h"

// ---- type predicates (an unknown type code is reported) --------------------

bool EsAjusteCondicionado8KVE(int32_t tipo_aj);   // 7, 8, 62
bool EsAjusteCondicionadoHAZ(int32_t tipo_aj);    // 4, 9, 24
bool PuedeSerCondicionante8KVE(int32_t tipo_aj);  // DDWORDENUM
// DFLOAT, DFACTOR_DE_FLOAT, DFACTOR_DE_FLOAT_CON_SELECTOR, DDWORDENUM,
// DDWORDENUM_RESET, DFLOAT_CON_FAC_RG_FIX.
bool PuedeSerCondicionanteHAZ(int32_t tipo_aj);

// ---- links -----------------------------------------------------------------

// Adds p_condicionado to the unit list of the selector named acro_selector
// (no duplicate check). False when no setting has that acronym, or when the
// list is full (reported: the link is not recorded).
bool EstableceVinculo8KVE(NODO_AJUSTE* p_condicionado, const char* acro_selector);
// Adds p_condicionado to the factor list of the setting named
// acro_condicionante unless it is there already. False when no setting has
// that acronym, or when the list is full (reported).
bool EstableceVinculoHAZ(NODO_AJUSTE* p_condicionado, const char* acro_condicionante);
// Records the links of one setting: a type 7 or 62 to its unit selector; a
// type 8 to its three phase selectors and its channel selectors (which also
// fixes its channel count, 8 or 16; another count is reported); a type 4 or
// 24 to its multipliers and divisors; a type 9 to its options' factor
// settings and its selector. A link that cannot be made is reported. Sets
// hay_condicionantes_KVE / hay_vinculos_HAZ with the first link of each
// family. Other types have no links.
void EstableceVinculosAjuste(NODO_AJUSTE* p_ajuste);
// The same for every setting of the device, in tree order. Run once, on the
// built tree.
void EstableceVinculosAjustes(LOGICAL_DEVICE* p_LD);

// ---- selector readers (loc_rem REMOTO or LOCAL) ----------------------------
// A unit is 0, 1, or 2 when the copy holds no value or the phases disagree.

// The unit selector of a type 7 or 62 setting; null (reported) when absent.
NODO_AJUSTE* DameAjusteCondicionante8KVE(NODO_AJUSTE* p_ajuste);
// The selector's value in that copy and table; -1 when the copy holds none.
int32_t DameValorEnumEnTabla(NODO_AJUSTE* p_selector, int32_t ind_tabla, int32_t loc_rem);
// Unit of a type 7, 8 or 62 setting in one table of one copy.
int32_t DameValorCondicionanteEnTabla(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem);
// The same for types 7 and 62 only.
int32_t DameValorCondicionante8KVE(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem);
// Unit of one phase of a type 8 setting: the phase selector names a channel,
// the channel selector gives the unit. A selector that is p_emisor (same
// acronym) counts as holding valor_emisor.
int32_t DameValorCondicionanteFase(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem, const char* acro_fase,
                                   const NODO_AJUSTE* p_emisor, int32_t valor_emisor);
// 0 or 1 when the three phases agree, else 2.
int32_t DameValorSelectorUnid3Fases(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem,
                                    const NODO_AJUSTE* p_emisor, int32_t valor_emisor);
// The unit defaults fall back on when the selectors give none: for a type 8
// the default of its first channel selector, for 7 and 62 the selector's PC
// value in the table, else its default.
int32_t DameValorSelectorUnidad(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);

// ---- propagation of a change of the PC copy (loc_rem must be LOCAL) --------

// A unit selector went from valor_viejo to valor_nuevo in one table (the new
// value already stored): every setting it conditions is told.
void AplicaCondicionante8KVE(NODO_AJUSTE* p_selector, int32_t ind_tabla, int32_t loc_rem, int32_t valor_viejo,
                             int32_t valor_nuevo);
// One conditioned setting takes the default of its new unit when its unit
// changed and it has a PC value in the table.
void AplicaEmisorAReceptorUnidBit(NODO_AJUSTE* p_receptor, NODO_AJUSTE* p_emisor, int32_t ind_tabla,
                                  int32_t loc_rem, int32_t valor_viejo, int32_t valor_nuevo);
// The selector of type-9 settings changed: each takes its newly chosen
// factor's value, and the settings scaled by it are rescaled.
void AplicaCondicionanteHAZ(NODO_AJUSTE* p_selector, int32_t ind_tabla, int32_t loc_rem, int32_t valor_viejo,
                            int32_t valor_nuevo);
// A factor setting changed from valor_viejo to valor_nuevo: the settings it
// scales are rescaled, the type-9 settings that currently choose it take the
// new value, and the change goes on down their own lists.
void AplicaFactorCondicionadosHAZ(NODO_AJUSTE* p_factor, int32_t ind_tabla, int32_t loc_rem, float valor_viejo,
                                  float valor_nuevo);
// A type-9 setting whose selector currently chooses p_factor takes
// valor_nuevo; false when its selector chooses another factor.
bool AplicaSelectorFactor(NODO_AJUSTE* p_ajuste, NODO_AJUSTE* p_factor, int32_t ind_tabla, int32_t loc_rem,
                          float valor_viejo, float valor_nuevo);
// Rescales a type 4 or 24 setting in every table by the ratio of its
// emitter's change; a setting with the attribute 'K' takes the new value.
void AplicaFactorEmisorReceptor(NODO_AJUSTE* p_receptor, NODO_AJUSTE* p_emisor, int32_t ind_tabla, int32_t loc_rem,
                                float valor_viejo, float valor_nuevo);
// True when the setting is the selector of the first setting of its factor
// list, a type-9 setting with more than one option.
bool EsFuenteDeFactorConSelector(const NODO_AJUSTE* p_ajuste);
// After a settings import (devices with fileSet only): every selector and
// factor with a factor list passes its PC value of table 0 on, as old and new
// value at once.
void ReaplicaCondicionadosTrasImportar(LOGICAL_DEVICE* p_LD);

// ---- factor values ---------------------------------------------------------

// Value of a factor setting (types 6, 24, and 9 through the factor its
// selector chooses) in one copy, falling back on the other copy and then the
// default; 1.0 when it cannot be had.
float DameValorFactorAjuste(NODO_AJUSTE* p_ajuste, int32_t loc_rem);
// The factor of a type 4 or 24 setting: its own, times its multipliers,
// divided by its divisors (a zero divisor is reported and left out); 1.0 on a
// device that shows values per unit.
float DameFactorAjuste(NODO_AJUSTE* p_ajuste, int32_t loc_rem);
// Factor of an EFLOAT_FAC_RTS status element: with the transformation ratio
// on, times its multiplier settings; off, divided by its non-zero divisors.
float DameFactorEstadoFacRTS(const NODO_ESTADO* p_estado);
// The table the device works on: the one its active-table action last
// echoed, else the table shown, else the first.
int32_t DameTablaActivaEquipo(const LOGICAL_DEVICE* p_LD);
// Factor of an EFLOAT_FAC_ENUM status element: with the transformation ratio
// on, times the factor settings of the option its selector holds in the
// active table.
float DameFactorEstadoFacEnum(const NODO_ESTADO* p_estado);

// ---- per-table re-check ----------------------------------------------------

// Re-checks the PC value of a unit-conditioned setting (types 7, 8, 62) in one
// table against the unit its selectors choose now: a value that does not
// suit that unit becomes the unit's default.
void CompruebaUnidadesEnTabla(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);
