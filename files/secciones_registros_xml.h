#pragma once
// The frame the record sections of a settings document share (faults,
// historical records, events): the rebuilt section's title and one element
// per record, placed by the working mode; and every record element of the
// document's sections read back in document order.

#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "files/indice_xml.h"
#include "files/motor_xml.h"
#include "files/nodos_valor_xml.h"

// The element children of every element so named, anywhere in the document,
// in document order; walked without recursion, however deep the document.
std::vector<xmlNodePtr> HijosDeSeccionesXML(xmlDocPtr doc, const char* seccion);

// The title, followed by a line break when asked, then one element per
// record the filter takes; true when each was written and placed. An
// element that cannot be written is dropped. A document without the section
// is reported once, at the title, and no record is placed.
template <class R, class Escribe, class Toma>
bool EscribeSeccionRegistrosXML(CMeltrixXML& doc, const R* registros, int32_t n, const char* etiqueta_titulo,
                                const std::string& titulo, bool salto_tras_titulo, const char* etiqueta,
                                Escribe escribe, Toma toma) {
  TextoEstado(-1, n, "");
  xmlNodePtr cabecera = AnadeHijoTextoXML(&doc, nullptr, etiqueta_titulo, titulo);
  if (!doc.ColocaRegistro(cabecera)) return false;
  if (salto_tras_titulo) doc.ColocaRegistro(xmlNewDocText(doc.p_documento, reinterpret_cast<const xmlChar*>("\n")));
  bool bien = true;
  const int32_t paso = PasoProgresoXML(n);
  for (int32_t i = 0; i < n; ++i) {
    if (i % paso == 0) TextoEstado(i, -1, "");
    if (!toma(registros[i])) continue;
    xmlNodePtr elemento = NuevoElementoXML(&doc, etiqueta);
    if (!escribe(registros[i], elemento)) {
      xmlFreeNode(elemento);
      bien = false;
      continue;
    }
    if (!doc.ColocaRegistro(elemento)) bien = false;
  }
  return bien;
}

// Whether what a record reader takes from an element is all there is to
// take: a date element ("time") with its flags and each of its seven fields
// a number that fits the field; an integer; a real number as "%G" writes it
// (INF and NAN included). Leading and trailing blanks are allowed.
bool FechaLegibleXML(const xmlNode* tiempo);
bool EnteroLegibleXML(const std::string& texto);
bool RealLegibleXML(const std::string& texto);

// The first element of the named sections that a merge would rewrite
// without having read it whole: a record element legible() refuses, or an
// element that is neither a record nor the section's title. Null when there
// is none; else *texto names it ("historical 3, línea 12": its tag, a
// record's place among the records, its line in the file).
template <class Legible>
const xmlNode* RegistroIlegibleXML(xmlDocPtr documento, const char* seccion, const char* etiqueta_titulo,
                                   const char* etiqueta, Legible legible, std::string* texto) {
  int32_t orden = 0;
  for (xmlNodePtr nodo : HijosDeSeccionesXML(documento, seccion)) {
    const bool registro = EsElementoXML(nodo, etiqueta);
    if (registro) ++orden;
    if (registro ? legible(nodo) : EsElementoXML(nodo, etiqueta_titulo)) continue;
    const char* nombre = reinterpret_cast<const char*>(nodo->name);
    const int linea = static_cast<int>(xmlGetLineNo(nodo));
    *texto = registro ? Formato(TraduceFormato("%s %d, línea %d"), nombre, orden, linea)
                      : Formato(TraduceFormato("%s, línea %d"), nombre, linea);
    return nodo;
  }
  return nullptr;
}

// The course of a record export: the records the document holds merged with
// the given ones (the document's first), the section rebuilt and filled with
// them, the document saved. A document without the section that takes them
// (code 14, "file: section" named), or holding a record the merge cannot
// read whole (code 20, the record named), is not saved, nor is one whose
// records could not all be placed: its file stays as it was.
template <class R, class Escribe, class Toma, class Legible>
bool ExportaSeccionRegistrosXML(CMeltrixXML& doc, const R* registros, int32_t n, const char* seccion, int32_t modo,
                                bool (CMeltrixXML::*mezcla)(const R*, int32_t, std::vector<R>*),
                                const char* etiqueta_titulo, const std::string& titulo, bool salto_tras_titulo,
                                const char* etiqueta, Escribe escribe, Toma toma, Legible legible) {
  if (doc.p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  if (doc.SeccionRegistros(seccion) == nullptr) {
    FijaEstadoXML(XML_SIN_SECCION, modo, (doc.path_documento + ": " + seccion).c_str());
    return false;
  }
  std::string ilegible;
  if (RegistroIlegibleXML(doc.p_documento, seccion, etiqueta_titulo, etiqueta, legible, &ilegible) != nullptr) {
    FijaEstadoXML(XML_REGISTRO_ILEGIBLE, modo, ilegible.c_str());
    return false;
  }
  std::vector<R> mezclados;
  if (!(doc.*mezcla)(registros, n, &mezclados)) return false;
  doc.CreaSeccion(seccion);
  // The document says whose records it holds.
  doc.EscribeModelo();
  doc.modofuncionamiento = modo;
  const bool bien = EscribeSeccionRegistrosXML(doc, mezclados.data(), static_cast<int32_t>(mezclados.size()),
                                               etiqueta_titulo, titulo, salto_tras_titulo, etiqueta, escribe, toma);
  return bien && doc.Guarda();
}

// Every record element of the named sections, read in document order; a
// record whose reader fails is still handed over.
template <class R, class Lee>
std::vector<R> LeeSeccionRegistrosXML(xmlDocPtr documento, const char* seccion, const char* etiqueta, Lee lee) {
  const std::vector<xmlNodePtr> nodos = HijosDeSeccionesXML(documento, seccion);
  std::vector<R> leidos;
  for (xmlNodePtr nodo : nodos)
    if (EsElementoXML(nodo, etiqueta)) leidos.emplace_back();
  if (leidos.empty()) return leidos;
  const int32_t total = static_cast<int32_t>(nodos.size());
  TextoEstado(-1, total, "");
  const int32_t paso = PasoProgresoXML(total);
  std::size_t ind = 0;
  for (int32_t i = 0; i < total; ++i) {
    if (i % paso == 0) TextoEstado(i, -1, "");
    if (EsElementoXML(nodos[i], etiqueta)) lee(&leidos[ind++], nodos[i]);
  }
  return leidos;
}
