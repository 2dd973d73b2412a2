// The "time" element that carries every record date of a settings document,
// and its reading back into a record date.

#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/traductor.h"
#include "files/motor_xml.h"
#include "model/fechas.h"

namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// xmlNodeSetContent interprets entity references, so a text with a literal "&" has to come
// escaped. The optional line break is a text node after the child, which LeeCamposFecha skips
// because it reads elements only.
void AnadeHijo(xmlDocPtr doc, xmlNodePtr padre, const char* nombre, const char* texto, bool salto_linea) {
  xmlNodePtr hijo = xmlNewDocNode(doc, nullptr, X(nombre), nullptr);
  xmlNodeSetContent(hijo, X(texto));
  xmlAddChild(padre, hijo);
  if (salto_linea) xmlAddChild(padre, xmlNewDocText(doc, X("\n")));
}

// The text of an element as atoi reads it: leading blanks and a sign, up to
// the first non-digit.
int EnteroNodo(xmlNodePtr nodo) {
  xmlChar* texto = xmlNodeGetContent(nodo);
  const int valor = texto == nullptr ? 0 : std::atoi(reinterpret_cast<const char*>(texto));
  xmlFree(texto);
  return valor;
}

// A date is taken only from 1970 on in local time, as the device records'
// clock counts; mktime answers -1 both for failure and for the second
// before, and anything earlier is negative.
bool DesdeEpocaLocal(const FECHA_HORA_REG& f) {
  std::tm t{};
  // tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  t.tm_year = f.anio - 1900;
  t.tm_mon = f.mes - 1;
  t.tm_mday = f.dia;
  t.tm_hour = f.hora;
  t.tm_min = f.minuto;
  t.tm_sec = f.segundo;
  // A negative value lets mktime work out whether daylight saving applies on that date.
  t.tm_isdst = -1;
  return std::mktime(&t) >= 0;
}

}  // namespace

// Builds the element without attaching it to the tree. With time given, the caller owns the node
// and must attach or free it; without it, the node is freed here.
bool CMeltrixXML::EscribeFechaXML(FECHA_HORA_REG fecha, xmlNodePtr* time, bool saltos_linea) {
  xmlNodePtr nodo = xmlNewDocNode(p_documento, nullptr, X("time"), nullptr);
  char texto[64];
  // The order is RES1, IV, SU, and LeeCamposFecha reads it by position: a date with only FH_IV set
  // gives "0,1,0".
  std::snprintf(texto, sizeof texto, "%d,%d,%d", (fecha.flags & FH_RES1) ? 1 : 0, (fecha.flags & FH_IV) ? 1 : 0,
                (fecha.flags & FH_SU) ? 1 : 0);
  xmlNewProp(nodo, X("flags"), X(texto));
  // Text for people, in the translated date format. The reader ignores it and rebuilds the date
  // from the numeric children.
  const std::string legible = FormateaFechaHora(fecha, TraduceCadena("%d/%m/%Y", TRD_ENTORNO, nullptr));
  AnadeHijo(p_documento, nodo, "datatext", legible.c_str(), saltos_linea);
  std::snprintf(texto, sizeof texto, "%d", fecha.anio);
  AnadeHijo(p_documento, nodo, "year", texto, saltos_linea);
  std::snprintf(texto, sizeof texto, "%d", fecha.mes);
  AnadeHijo(p_documento, nodo, "month", texto, saltos_linea);
  std::snprintf(texto, sizeof texto, "%d", fecha.dia);
  AnadeHijo(p_documento, nodo, "day", texto, saltos_linea);
  std::snprintf(texto, sizeof texto, "%02d", fecha.hora);
  AnadeHijo(p_documento, nodo, "hour", texto, saltos_linea);
  std::snprintf(texto, sizeof texto, "%02d", fecha.minuto);
  AnadeHijo(p_documento, nodo, "minute", texto, saltos_linea);
  std::snprintf(texto, sizeof texto, "%02d", fecha.segundo);
  AnadeHijo(p_documento, nodo, "second", texto, saltos_linea);
  // The padding does not alter the value read back: 7 is written "007", and atoi reads it as
  // decimal 7.
  std::snprintf(texto, sizeof texto, "%03d", fecha.milisegundos);
  AnadeHijo(p_documento, nodo, "msecond", texto, saltos_linea);
  if (time != nullptr) {
    *time = nodo;
  } else {
    xmlFreeNode(nodo);
  }
  return true;
}

// Collects everything in a local date and copies it out at the end, so a call that returns false
// leaves *fecha untouched.
bool CMeltrixXML::LeeCamposFecha(FECHA_HORA* fecha, xmlNodePtr nodo) {
  if (fecha == nullptr || nodo == nullptr || nodo->properties == nullptr) return false;
  FECHA_HORA f{};
  // Flag bit 3 and the numbers the text leaves out read 0.
  int bits[3] = {0, 0, 0};
  // Takes the first attribute whatever its name, so "flags" has to come first in the element.
  xmlChar* texto = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(nodo->properties));
  if (texto != nullptr) {
    std::sscanf(reinterpret_cast<const char*>(texto), "%d,%d,%d", &bits[0], &bits[1], &bits[2]);
    xmlFree(texto);
  }
  // Only the lowest bit of each number counts: 1 and 3 set the flag, 0 and 2 do not.
  if (bits[0] & 1) f.flags |= FH_RES1;
  if (bits[1] & 1) f.flags |= FH_IV;
  if (bits[2] & 1) f.flags |= FH_SU;
  // Children may come in any order. A missing one leaves its field at 0, and of a repeated one the
  // last is kept.
  for (xmlNodePtr h = nodo->children; h != nullptr; h = h->next) {
    if (h->type != XML_ELEMENT_NODE) continue;
    const char* nombre = reinterpret_cast<const char*>(h->name);
    if (std::strcmp(nombre, "year") == 0) {
      f.anio = static_cast<uint16_t>(EnteroNodo(h));
    } else if (std::strcmp(nombre, "month") == 0) {
      f.mes = static_cast<uint8_t>(EnteroNodo(h));
    } else if (std::strcmp(nombre, "day") == 0) {
      // The cast keeps the low 8 bits with no range check: a day of 300 is stored as 44.
      f.dia = static_cast<uint8_t>(EnteroNodo(h));
    } else if (std::strcmp(nombre, "hour") == 0) {
      f.hora = static_cast<uint8_t>(EnteroNodo(h));
    } else if (std::strcmp(nombre, "minute") == 0) {
      f.minuto = static_cast<uint8_t>(EnteroNodo(h));
    } else if (std::strcmp(nombre, "second") == 0) {
      f.segundo = static_cast<uint8_t>(EnteroNodo(h));
    } else if (std::strcmp(nombre, "msecond") == 0) {
      f.milisegundos = static_cast<uint16_t>(EnteroNodo(h));
    }
  }
  *fecha = f;
  return true;
}

bool CMeltrixXML::LeeFechaNodo(FECHA_HORA_REG* fecha, xmlNodePtr nodo) {
  FECHA_HORA f{};
  if (fecha == nullptr || !LeeCamposFecha(&f, nodo)) return false;
  FechaEquipoAMarcaTiempo(fecha, f);
  // Tested after the conversion, because it is the converted date that counts. An early date is
  // marked but still answers true, so a caller has to look at the flag as well as the result.
  if (!DesdeEpocaLocal(*fecha)) fecha->flags |= FHR_FORMATO_MALO;
  return true;
}
