#include "model/construye_ld.h"

// Placeholders until the device build exists.
void AnadeLDsSesion(SESION_EXT* /*p_ses*/, int32_t /*modo*/) {}
void InicializaLD(LOGICAL_DEVICE* /*p_LD*/, const char* /*clave*/, SESION_EXT* /*p_ses*/) {}
