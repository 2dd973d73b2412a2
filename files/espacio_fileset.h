#pragma once
// The namespace of the settings in a fileSet settings file: the template
// docSET.xml and the fileSet schemas name the same one.

#include <libxml/tree.h>

constexpr const char* kEspacioAjustesFileSet = "urn:vantor:setara:settings";

// Whether an element or attribute lies in that namespace.
inline bool EnEspacioAjustesFileSet(const xmlNode* n) {
  return n->ns != nullptr && n->ns->href != nullptr &&
         xmlStrEqual(n->ns->href, reinterpret_cast<const xmlChar*>(kEspacioAjustesFileSet));
}
