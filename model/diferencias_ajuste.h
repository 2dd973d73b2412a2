#pragma once
// Whether the PC copy of a setting differs from the device copy, table by
// table, and the device's running count of differing pairs, which the views
// use to enable sending and to show that the PC holds changes.

#include <cstdint>

#include "model/nodos.h"

// Recomputes BIT_DIFF of table ind_tabla of the setting and keeps the
// device's tot_diffs equal to the number of set BIT_DIFF bits: a pair
// without a value in either copy never differs, an invalid device value
// always does, otherwise the two values are compared by type (reals within
// half their step). Runs after every change of either copy. A table outside
// the setting (0 for a setting without tables) is reported and nothing
// changes.
void ActualizaDiferenciaAjuste(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);

