#pragma once
// Conditioned and linked settings.

#include <cstdint>

#include "model/nodos.h"

// Re-checks the PC value of a unit-conditioned setting (types 7, 8, 62) in one
// table against the unit its selectors choose now.
void CompruebaUnidadesEnTabla(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);
