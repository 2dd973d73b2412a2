// Placing setting elements in the settings section: the group chain from
// the device's root group down, the old copy of the setting replaced table
// by table, and the index that keeps every look-up by "id" from walking the
// document again.

#include <libxml/xpath.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/avisos.h"
#include "core/traductor.h"
#include "files/indice_xml.h"
#include "files/motor_xml.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/tipos.h"

namespace {

const xmlChar* X(const char* texto) { return reinterpret_cast<const xmlChar*>(texto); }

// Calls f on every element strictly below raiz, in document order. Only
// elements are entered.
template <class F>
void RecorreDebajo(xmlNodePtr raiz, F&& f) {
  xmlNodePtr n = raiz->children;
  while (n != nullptr) {
    if (n->type == XML_ELEMENT_NODE) {
      f(n);
      if (n->children != nullptr) {
        n = n->children;
        continue;
      }
    }
    while (n->next == nullptr) {
      n = n->parent;
      if (n == nullptr || n == raiz) return;
    }
    n = n->next;
  }
}

// The element's "id", and whether it has one.
bool Id(xmlNodePtr n, std::string& id) {
  xmlChar* valor = xmlGetProp(n, X("id"));
  if (valor == nullptr) return false;
  id = reinterpret_cast<const char*>(valor);
  xmlFree(valor);
  return true;
}

// The first child element so named whose "id" is id.
xmlNodePtr HijoConId(xmlNodePtr padre, const char* nombre, const std::string& id) {
  std::string valor;
  for (xmlNodePtr n = padre->children; n != nullptr; n = n->next)
    if (EsElementoXML(n, nombre) && Id(n, valor) && valor == id) return n;
  return nullptr;
}

xmlNodePtr Nuevo(xmlDocPtr doc, const char* nombre, const std::string& texto) {
  xmlNodePtr n = xmlNewDocNode(doc, nullptr, X(nombre), nullptr);
  if (!texto.empty()) xmlNodeAddContentLen(n, X(texto.c_str()), static_cast<int>(texto.size()));
  return n;
}

bool TieneAjustes(const GRUPO_AJUSTES* g) {
  for (int32_t i = 0; i < g->num_elems_agr_aju; ++i)
    if (g->hijos[i].tipo == D_AJUSTE) return true;
  return false;
}

// The groups from the setting's own up to the device's root group, deepest
// first; false, with the acronym that could not be followed, when the
// setting or a group of the chain is not in the device's tree.
bool CadenaGrupos(const LOGICAL_DEVICE* p_LD, const char* acronimo, std::vector<const GRUPO_AJUSTES*>& cadena,
                  std::string& perdido) {
  cadena.clear();
  perdido = acronimo;
  int32_t tipo = -1;
  const void* p = BuscaElementoLD(p_LD, acronimo, &tipo);
  if (p == nullptr || tipo != D_AJUSTE) return false;
  const GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  const GRUPO_AJUSTES* g = static_cast<const NODO_AJUSTE*>(p)->p_grp_aju;
  // A chain longer than any tree the profiles can describe is a loop.
  for (int niveles = 0; g != nullptr && niveles < 256; ++niveles) {
    cadena.push_back(g);
    if (g == raiz) return true;
    perdido = Campo(g->acro_agr_ajs);
    g = g->p_padre;
  }
  return false;
}

}  // namespace

IndiceDocumentoXML& CMeltrixXML::Indice() {
  if (p_indice != nullptr) return *p_indice;
  p_indice = std::make_unique<IndiceDocumentoXML>();
  xmlNodePtr raiz = p_documento != nullptr ? xmlDocGetRootElement(p_documento) : nullptr;
  // Below the root only: the root itself is never removed.
  if (raiz != nullptr) {
    std::string id;
    RecorreDebajo(raiz, [&](xmlNodePtr n) {
      if (EsElementoXML(n, "setting") && Id(n, id)) p_indice->ajustes[id].push_back(n);
    });
  }
  return *p_indice;
}

void CMeltrixXML::OlvidaIndice() { p_indice.reset(); }

void CMeltrixXML::EliminaIndexado(xmlNodePtr nodo) {
  if (p_indice != nullptr) {
    IndiceDocumentoXML& indice = *p_indice;
    std::string id;
    auto olvida = [&](xmlNodePtr n) {
      if (EsElementoXML(n, "setting") && Id(n, id)) {
        const auto it = indice.ajustes.find(id);
        if (it != indice.ajustes.end()) {
          auto& lista = it->second;
          lista.erase(std::remove(lista.begin(), lista.end(), n), lista.end());
          if (lista.empty()) indice.ajustes.erase(it);
        }
      }
      // Only a document written by hand can hold groups inside a setting;
      // the places found are looked for again then.
      if (n == indice.seccion || EsElementoXML(n, "sgroup")) {
        indice.seccion_buscada = false;
        indice.seccion = nullptr;
        indice.grupos.clear();
      }
    };
    olvida(nodo);
    RecorreDebajo(nodo, olvida);
  }
  xmlUnlinkNode(nodo);
  xmlFreeNode(nodo);
}

xmlNodePtr CMeltrixXML::EscribeGrupoAjustes(const char* acronimo, xmlNodePtr seccion) {
  std::vector<const GRUPO_AJUSTES*> cadena;
  std::string perdido;
  if (p_documento == nullptr || seccion == nullptr || !CadenaGrupos(p_LD, acronimo, cadena, perdido)) {
    FijaEstadoXML(XML_GRUPO_DESCONOCIDO, 0, perdido.c_str());
    return nullptr;
  }
  IndiceDocumentoXML& indice = Indice();
  const GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  xmlNodePtr padre = seccion;
  for (auto it = cadena.rbegin(); it != cadena.rend(); ++it) {
    const GRUPO_AJUSTES* g = *it;
    if (const auto hallado = indice.grupos.find(g); hallado != indice.grupos.end()) {
      padre = hallado->second;
      continue;
    }
    const std::string acro = Campo(g->acro_agr_ajs);
    xmlNodePtr grupo = HijoConId(padre, "sgroup", acro);
    if (grupo == nullptr) {
      grupo = xmlNewDocNode(p_documento, nullptr, X("sgroup"), nullptr);
      xmlSetProp(grupo, X("id"), X(acro.c_str()));
      xmlAddChild(grupo, Nuevo(p_documento, "name", Campo(g->texto_agr)));
      // Only a group that holds settings itself heads the table columns.
      if (TieneAjustes(g)) {
        xmlAddChild(grupo, Nuevo(p_documento, "namesettings", Campo(raiz->texto_agr)));
        const std::string tabla = Traduce("Tabla");
        for (int32_t t = 1; t <= p_LD->n_tablas; ++t) {
          const std::string nombre = "table" + std::to_string(t);
          xmlAddChild(grupo, Nuevo(p_documento, nombre.c_str(), tabla + " " + std::to_string(t)));
        }
      }
      xmlAddChild(padre, grupo);
    }
    indice.grupos[g] = grupo;
    padre = grupo;
  }
  return padre;
}

bool CMeltrixXML::PreparaSeccion(const char* acronimo, xmlNodePtr ajuste, int32_t tabla) {
  if (ajuste == nullptr) return false;
  if (p_documento == nullptr || acronimo == nullptr) {
    if (p_documento == nullptr) EstadoXML().codigo = XML_NO_ABIERTO;
    xmlFreeNode(ajuste);
    return false;
  }
  // The record sections place their own elements.
  if (modofuncionamiento != 0) {
    xmlFreeNode(ajuste);
    return false;
  }
  IndiceDocumentoXML& indice = Indice();
  if (!indice.seccion_buscada) {
    indice.seccion_buscada = true;
    indice.seccion = nullptr;
    xmlNodePtr raiz = xmlDocGetRootElement(p_documento);
    if (EsElementoXML(raiz, "docvantor")) {
      for (xmlNodePtr n = raiz->children; n != nullptr && indice.seccion == nullptr; n = n->next)
        if (EsElementoXML(n, "settings")) indice.seccion = n;
    }
  }
  // Where the element cannot go, the old copy stays: both are checked before
  // anything is removed.
  std::vector<const GRUPO_AJUSTES*> cadena;
  std::string perdido;
  bool colocable = indice.seccion != nullptr;
  if (colocable && !CadenaGrupos(p_LD, acronimo, cadena, perdido)) {
    FijaEstadoXML(XML_GRUPO_DESCONOCIDO, 0, perdido.c_str());
    colocable = false;
  }
  if (!colocable) {
    if (!indice.sin_seccion_avisado) ASERCION_TEXTO(false, "FALSE");
    indice.sin_seccion_avisado = true;
    FijaEstadoXML(XML_SIN_SECCION, modofuncionamiento, "");
    xmlFreeNode(ajuste);
    return false;
  }

  BorraAjuste(acronimo, tabla);
  const std::string id = acronimo;
  // A setting that keeps other tables takes this table's value; the new
  // element's name and limits go.
  if (xmlNodePtr existente = indice.PrimerAjuste(id); existente != nullptr && tabla != -1) {
    if (xmlNodePtr valor = HijoConId(ajuste, "stable", std::to_string(tabla))) {
      xmlUnlinkNode(valor);
      xmlAddChild(existente, valor);
      xmlFreeNode(ajuste);
      return true;
    }
  }

  xmlNodePtr grupo = EscribeGrupoAjustes(acronimo, indice.seccion);
  if (grupo == nullptr) {
    FijaEstadoXML(XML_SIN_SECCION, modofuncionamiento, "");
    xmlFreeNode(ajuste);
    return false;
  }
  xmlAddChild(grupo, ajuste);
  // Kept in document order: only a hand-written document can already hold
  // another setting of this id here.
  auto& lista = indice.ajustes[id];
  auto pos = std::find_if(lista.begin(), lista.end(), [&](xmlNodePtr n) { return xmlXPathCmpNodes(ajuste, n) == 1; });
  lista.insert(pos, ajuste);
  return true;
}
