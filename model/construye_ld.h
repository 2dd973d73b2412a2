#pragma once
// Building the device models of a session.

#include <cstdint>

#include "model/logical_device.h"
#include "model/sesion_ext.h"

// Builds and appends every device of a new session record.
void AnadeLDsSesion(SESION_EXT* p_ses, int32_t modo);
// Fills one allocated device record.
void InicializaLD(LOGICAL_DEVICE* p_LD, const char* clave, SESION_EXT* p_ses);
