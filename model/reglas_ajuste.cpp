#include "model/reglas_ajuste.h"

// Placeholder until the rules by device kind exist.
void AplicaCondicionesPorTabla(LOGICAL_DEVICE* /*p_LD*/, int32_t /*ind_tabla*/) {}
