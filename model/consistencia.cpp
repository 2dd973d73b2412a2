#include "model/consistencia.h"

// Placeholders until the consistency check exists.
void TesteaYEstableceVinculaciones(LOGICAL_DEVICE* /*p_LD*/) {}
void TesteaFinal(LOGICAL_DEVICE* /*p_LD*/) {}
