/*
 * Turns the limits of a setting, kept in its additional data, into child nodes of its element in
 * the libxml tree. CreaLimitesAjusteXML looks the setting up by acronym and chooses by its type:
 * enumerations go to CreaEnum, which writes option lists, and numbers end in CreaLims, which
 * writes minimum, maximum and step as text. Each new node is linked to its parent, so the tree
 * owns it and nothing is released here.
 */
#include "files/limites_xml.h"

#include <string>

#include "core/avisos.h"
#include "core/formato.h"
#include "files/motor_xml.h"
#include "files/textos_valor_xml.h"
#include "model/condicionados.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/tipos.h"

namespace {

const xmlChar* X(const char* texto) {
  return reinterpret_cast<const xmlChar*>(texto);
}

xmlNodePtr Elemento(xmlDocPtr doc, const char* nombre) {
  return xmlNewDocNode(doc, nullptr, X(nombre), nullptr);
}

// A new element holding a text; the text is taken as it is, never as markup.
xmlNodePtr ElementoConTexto(xmlDocPtr doc, const char* nombre, const std::string& texto) {
  // The node is created without content and the text added afterwards because xmlNewDocNode would
  // read entity references in its content argument, whereas xmlNodeAddContent escapes a plain "&"
  // when the document is saved.
  xmlNodePtr n = Elemento(doc, nombre);
  xmlNodeAddContent(n, X(texto.c_str()));
  return n;
}

// One option list as "enum" with its number, one "eval" per option in the
// stored order.
void CreaEnum(xmlDocPtr doc, xmlNodePtr ajuste, int32_t lista, const OPCION_ENUM* ops, int32_t num_ops) {
  xmlNodePtr e = Elemento(doc, "enum");
  xmlAddChild(ajuste, e);
  xmlSetProp(e, X("id"), X(Formato("%d", lista).c_str()));
  // A null option table skips the loop, so the setting still gets its "enum" element with the list
  // number, but no options in it.
  for (int32_t i = 0; ops != nullptr && i < num_ops; ++i) {
    xmlNodePtr op = ElementoConTexto(doc, "eval", Formato("%d", ops[i].valor));
    // The stored number is the content of "eval" and the option's text its "id": an option of
    // value 3 and text "Alto" is written with content 3 and id Alto.
    xmlSetProp(op, X("id"), X(Campo(ops[i].texto).c_str()));
    xmlAddChild(e, op);
  }
}

void CreaLims(xmlDocPtr doc, xmlNodePtr ajuste, const std::string& min, const std::string& max,
              const std::string& paso) {
  xmlNodePtr lims = Elemento(doc, "lims");
  xmlAddChild(ajuste, lims);
  xmlAddChild(lims, ElementoConTexto(doc, "min", min));
  xmlAddChild(lims, ElementoConTexto(doc, "max", max));
  xmlAddChild(lims, ElementoConTexto(doc, "step", paso));
}

// Writes as many decimals as the setting declares, zeros included: 0.5 with two decimals gives
// "0.50".
std::string Real(float valor, int32_t decimales) {
  return Formato("%01.*f", decimales, static_cast<double>(valor));
}

void CreaLimsFloat(xmlDocPtr doc, xmlNodePtr ajuste, const LIMITES_FLOAT& lim) {
  CreaLims(doc, ajuste, Real(lim.val_inf, lim.num_decs), Real(lim.val_sup, lim.num_decs),
           Real(lim.incr, lim.num_decs));
}

}  // namespace

void CreaLimitesAjusteXML(CMeltrixXML* doc, const char* acronimo, xmlNodePtr ajuste) {
  if (doc == nullptr || ajuste == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  NODO_AJUSTE* a = AjusteXML(doc->p_LD, acronimo);
  // The general pointer is tested once here, before the switch follows the typed pointers of the
  // same additional data.
  if (a == nullptr || a->inf_adic.p == nullptr) return;
  xmlDocPtr d = doc->p_documento;
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  switch (a->tipo_aj) {
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      CreaEnum(d, ajuste, 0, i.p_adic_dword_enum->p_ops_enum, i.p_adic_dword_enum->num_ops);
      return;
    case DDWORDENUM_MED:
      CreaEnum(d, ajuste, 0, i.p_adic_dword_enum_Med->p_ops_enum, i.p_adic_dword_enum_Med->num_ops);
      return;
    case DDWORDENUM_SEN:
      CreaEnum(d, ajuste, 0, i.p_adic_dword_enum_Sen->p_ops_enum, i.p_adic_dword_enum_Sen->num_ops);
      return;
    case DDWORDENUM_CON_UNIDBIT: {
      // One list per unit variant; the second one only when it has options.
      const ADIC_ENUM_UNIDBIT* r = i.p_adic_dword_enum_UNIDBIT;
      CreaEnum(d, ajuste, 0, r->p_ops_enum[0], r->num_ops[0]);
      if (r->p_ops_enum[1] != nullptr && r->num_ops[1] > 0) CreaEnum(d, ajuste, 1, r->p_ops_enum[1], r->num_ops[1]);
      return;
    }
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      CreaLimsFloat(d, ajuste, i.p_adic_float->lim);
      return;
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      CreaLimsFloat(d, ajuste, i.p_adic_float_selector->lim);
      return;
    // Limits exist per unit variant, but "lims" has room for one range, so the first variant's is
    // written; the three-phase case below does the same.
    case DFLOAT_CON_UNIDBIT:
      CreaLimsFloat(d, ajuste, i.p_adic_float_UNIDBIT->lim[0]);
      return;
    case DFLOAT_CON_UNID3FASES:
      CreaLimsFloat(d, ajuste, i.p_adic_float_UNID3FASES->lim[0]);
      return;
    case DFLOAT_CON_FAC: {
      // The range in the scale the user sees; the step stays as stored.
      const LIMITES_FLOAT& lim = i.p_adic_float_fac->lim;
      // With stored limits 1 to 5, two decimals and a factor of 100, the document gets "100.00"
      // and "500.00", while a step of 0.01 remains "0.01".
      const float factor = DameFactorAjuste(a, LOCAL);
      CreaLims(d, ajuste, Real(lim.val_inf * factor, lim.num_decs), Real(lim.val_sup * factor, lim.num_decs),
               Real(lim.incr, lim.num_decs));
      return;
    }
    // Shares its data type with the case above, but here the limits are written as stored, without
    // the factor.
    case DFLOAT_CON_FAC_RG_FIX:
      CreaLimsFloat(d, ajuste, i.p_adic_float_fac->lim);
      return;
    case DINT32: {
      const ADIC_INT32* r = i.p_adic_int32;
      CreaLims(d, ajuste, Formato("%d", r->val_inf), Formato("%d", r->val_sup), Formato("%d", r->incr));
      return;
    }
    default:
      return;
  }
}
