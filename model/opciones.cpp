#include "model/opciones.h"

// Placeholders until the option lists exist.
void RellenaOpcionesAjustesMed(LOGICAL_DEVICE* /*p_LD*/) {}
void RellenaOpcionesAjustesSen(LOGICAL_DEVICE* /*p_LD*/) {}
