#pragma once
// Consistency check of a built device model and its links.

#include "model/logical_device.h"

void TesteaYEstableceVinculaciones(LOGICAL_DEVICE* p_LD);
void TesteaFinal(LOGICAL_DEVICE* p_LD);
