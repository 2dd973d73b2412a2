// Temporary stand-in until the display texts are merged.
#include "files/textos_valor_xml.h"

#include "files/motor_xml.h"
#include "model/nodos.h"
#include "model/tipos.h"

bool TextoValorAjusteXML(LOGICAL_DEVICE* p_LD, const char* acronimo, int32_t /*tabla*/, const void* /*valor*/,
                         std::string& texto) {
  int32_t tipo = -1;
  void* p = BuscaElementoLD(p_LD, acronimo, &tipo);
  if (p == nullptr || tipo != D_AJUSTE) return true;
  const int32_t t = static_cast<NODO_AJUSTE*>(p)->tipo_aj;
  if (t == DSDS || t == DLEDS) return false;
  texto = "*";
  return true;
}
