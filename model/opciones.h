#pragma once
// Option lists filled from the device's tables.

#include "model/logical_device.h"

// Every DDWORDENUM_MED setting of the device gets its magnitude options.
void RellenaOpcionesAjustesMed(LOGICAL_DEVICE* p_LD);
// Every DDWORDENUM_SEN setting of the device gets its signal options.
void RellenaOpcionesAjustesSen(LOGICAL_DEVICE* p_LD);
