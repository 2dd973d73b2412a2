#pragma once
// The additional-information text of a setting as the settings list shows it.

#include <cstdint>
#include <string>

#include "model/nodos.h"

std::string TextoInfoAjuste(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);
