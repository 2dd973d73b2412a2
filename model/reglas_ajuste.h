#pragma once
// Rules that bring the PC copy of some settings back into the ranges other
// settings allow, by device kind.

#include <cstdint>

#include "model/logical_device.h"

// Applies the rules of the device's kind to every setting for one table.
void AplicaCondicionesPorTabla(LOGICAL_DEVICE* p_LD, int32_t ind_tabla);
