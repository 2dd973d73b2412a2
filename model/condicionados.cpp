#include "model/condicionados.h"

// Placeholder until the linked settings exist.
void CompruebaUnidadesEnTabla(NODO_AJUSTE* /*p_ajuste*/, int32_t /*ind_tabla*/) {}
