#pragma once
// The additional-information text of a setting as the settings list shows it
// (its limits, default and options, in the list's normal view with short
// option lists); the group summaries compare these texts whole.

#include <cstdint>
#include <string>

#include "model/nodos.h"

// ind_tabla is not used: the limits are the same in every table.
std::string TextoInfoAjuste(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);
