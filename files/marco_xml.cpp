// The frame of a settings document: the record sections, the model header
// and the removal of one setting before its new value is placed.

#include <libxml/tree.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Parser.h"
#include "files/indice_xml.h"
#include "files/motor_xml.h"
#include "model/logical_device.h"

namespace {

bool Llamado(xmlNodePtr n, const char* nombre) {
  return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), nombre) == 0;
}

// Every element so named below (and including) nodo, in document order.
void Busca(xmlNodePtr nodo, const char* nombre, std::vector<xmlNodePtr>& hallados) {
  for (xmlNodePtr n = nodo; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (Llamado(n, nombre)) hallados.push_back(n);
    Busca(n->children, nombre, hallados);
  }
}

// The first element so named strictly below nodo whose "id" is id.
xmlNodePtr PrimeroConId(xmlNodePtr nodo, const char* nombre, const char* id) {
  for (xmlNodePtr n = nodo->children; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (Llamado(n, nombre)) {
      xmlChar* valor = xmlGetProp(n, reinterpret_cast<const xmlChar*>("id"));
      const bool igual = valor != nullptr && std::strcmp(reinterpret_cast<const char*>(valor), id) == 0;
      xmlFree(valor);
      if (igual) return n;
    }
    if (xmlNodePtr hallado = PrimeroConId(n, nombre, id)) return hallado;
  }
  return nullptr;
}

bool HayDebajo(xmlNodePtr nodo, const char* nombre) {
  for (xmlNodePtr n = nodo->children; n != nullptr; n = n->next)
    if (n->type == XML_ELEMENT_NODE && (Llamado(n, nombre) || HayDebajo(n, nombre))) return true;
  return false;
}

void Elimina(xmlNodePtr n) {
  xmlUnlinkNode(n);
  xmlFreeNode(n);
}

// Replaces an element's text; the text is taken as it is, never as markup.
void PonTexto(xmlNodePtr n, const char* texto) {
  xmlNodeSetContent(n, nullptr);
  xmlNodeAddContent(n, reinterpret_cast<const xmlChar*>(texto));
}

}  // namespace

bool CMeltrixXML::CreaSeccion(const char* nombre) {
  if (p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  // A section removed may hold indexed elements.
  OlvidaIndice();
  std::vector<xmlNodePtr> raices;
  Busca(xmlDocGetRootElement(p_documento), "docvantor", raices);
  std::vector<xmlNodePtr> secciones;
  for (xmlNodePtr r : raices)
    for (xmlNodePtr n = r->children; n != nullptr; n = n->next)
      if (Llamado(n, nombre)) secciones.push_back(n);
  // A section may hold a nested root with a section of its own: that one
  // goes with its outer section, so it is never touched once freed.
  const std::unordered_set<xmlNodePtr> todas(secciones.begin(), secciones.end());
  std::erase_if(secciones, [&todas](xmlNodePtr s) {
    for (xmlNodePtr a = s->parent; a != nullptr; a = a->parent)
      if (todas.count(a) != 0) return true;
    return false;
  });
  for (xmlNodePtr s : secciones) {
    xmlNodePtr padre = s->parent;
    Elimina(s);
    xmlAddChild(padre, xmlNewDocText(p_documento, reinterpret_cast<const xmlChar*>("\n")));
    xmlAddChild(padre, xmlNewDocNode(p_documento, nullptr, reinterpret_cast<const xmlChar*>(nombre), nullptr));
  }
  return true;
}

bool CMeltrixXML::CreaSeccionFaltas() { return CreaSeccion("faults"); }
bool CMeltrixXML::CreaSeccionHistoricos() { return CreaSeccion("historicals"); }
bool CMeltrixXML::CreaSeccionSucesos() { return CreaSeccion("events"); }

bool CMeltrixXML::EscribeModelo() {
  if (p_documento == nullptr || p_LD == nullptr) return false;
  std::vector<xmlNodePtr> modelos, offsets;
  Busca(xmlDocGetRootElement(p_documento), "model", modelos);
  Busca(xmlDocGetRootElement(p_documento), "magoffset", offsets);
  const bool resultado = modelos.size() == 1;
  if (resultado) PonTexto(modelos[0], p_LD->nombre_asteriscos_x);
  if (offsets.size() == 1) PonTexto(offsets[0], std::to_string(static_cast<long>(p_LD->UserSA_UniversalOffset)).c_str());
  return resultado;
}

bool CMeltrixXML::LeeModelo() {
  if (p_documento == nullptr) return false;
  std::vector<xmlNodePtr> modelos, offsets;
  Busca(xmlDocGetRootElement(p_documento), "model", modelos);
  Busca(xmlDocGetRootElement(p_documento), "magoffset", offsets);
  const bool resultado = modelos.size() == 1;
  if (resultado) {
    xmlChar* texto = xmlNodeGetContent(modelos[0]);
    const char* t = texto != nullptr && texto[0] != '\0' ? reinterpret_cast<const char*>(texto) : "#empty#";
    // Cut at a character boundary to fit the field.
    std::size_t n = std::strlen(t);
    if (n >= sizeof modelo_documento) {
      n = sizeof modelo_documento - 1;
      while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(modelo_documento, t, n);
    modelo_documento[n] = '\0';
    xmlFree(texto);
  }
  if (offsets.size() == 1) {
    xmlChar* texto = xmlNodeGetContent(offsets[0]);
    TextoAEnteroAuto(texto != nullptr ? reinterpret_cast<const char*>(texto) : "", offset_mag);
    xmlFree(texto);
  }
  return resultado;
}

bool CMeltrixXML::BorraAjuste(const char* acronimo, int32_t tabla) {
  xmlNodePtr raiz = p_documento != nullptr ? xmlDocGetRootElement(p_documento) : nullptr;
  if (raiz == nullptr || acronimo == nullptr) return true;
  // The first setting of that id in document order, below the root.
  xmlNodePtr ajuste = Indice().PrimerAjuste(acronimo);
  if (ajuste == nullptr) return true;
  if (tabla == -1) {
    EliminaIndexado(ajuste);
    return true;
  }
  xmlNodePtr valor = PrimeroConId(ajuste, "stable", std::to_string(tabla).c_str());
  if (valor == nullptr) return true;
  EliminaIndexado(valor);
  if (!HayDebajo(ajuste, "stable")) EliminaIndexado(ajuste);
  return true;
}
