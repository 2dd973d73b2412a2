#include "model/texto_info_ajuste.h"

// Placeholder until the settings list texts exist.
std::string TextoInfoAjuste(NODO_AJUSTE* /*p_ajuste*/, int32_t /*ind_tabla*/) {
  return {};
}
