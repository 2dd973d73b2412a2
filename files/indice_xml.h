#pragma once
// What a document object remembers of its document while settings are
// written into it: every "setting" element by its "id", the settings
// section and the group elements already found. Kept up to date by the
// writers that add and remove elements, and forgotten whenever the document
// changes by other means.

#include <libxml/tree.h>

#include <string>
#include <unordered_map>
#include <vector>

struct GRUPO_AJUSTES;

struct IndiceDocumentoXML {
  // The "setting" elements below the root by "id", in document order.
  std::unordered_map<std::string, std::vector<xmlNodePtr>> ajustes;
  // The settings section, once looked for.
  bool seccion_buscada = false;
  xmlNodePtr seccion = nullptr;
  // The group element of each device group, inside the section.
  std::unordered_map<const GRUPO_AJUSTES*, xmlNodePtr> grupos;
  // A missing section is reported once per export, not once per element.
  bool sin_seccion_avisado = false;

  // The first setting so named, or null.
  xmlNodePtr PrimerAjuste(const std::string& id) const {
    const auto it = ajustes.find(id);
    return it != ajustes.end() && !it->second.empty() ? it->second.front() : nullptr;
  }
};

// Whether the node is an element of that name.
inline bool EsElementoXML(const xmlNode* n, const char* nombre) {
  return n != nullptr && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(nombre));
}
