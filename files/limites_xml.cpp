// Temporary stand-in until the limits are merged.
#include "files/limites_xml.h"

#include "files/motor_xml.h"
#include "model/nodos.h"
#include "model/tipos.h"

void CreaLimitesAjusteXML(CMeltrixXML* doc, const char* acronimo, xmlNodePtr ajuste) {
  int32_t tipo = -1;
  void* p = BuscaElementoLD(doc->p_LD, acronimo, &tipo);
  if (p == nullptr || tipo != D_AJUSTE) return;
  if (static_cast<NODO_AJUSTE*>(p)->tipo_aj != DFLOAT) return;
  xmlAddChild(ajuste, xmlNewDocNode(doc->p_documento, nullptr, reinterpret_cast<const xmlChar*>("lims"), nullptr));
}
