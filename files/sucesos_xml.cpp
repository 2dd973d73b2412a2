// The events section of a settings document: the device's event records
// written one "event" element each, and read back.

#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "files/motor_xml.h"
#include "files/nodos_valor_xml.h"
#include "files/secciones_registros_xml.h"
#include "files/seleccion_registros.h"
#include "model/registros.h"
#include "model/textos_registros.h"

namespace {

// Nonzero, so PreparaSeccion discards setting elements while this mode is set.
constexpr int32_t kModoSucesos = 2;

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Text that does not start with a number gives 0; an export has SucesoLegible refuse such text
// beforehand, an import does not.
int EnteroNodo(xmlNodePtr n) { return std::atoi(TextoNodoXML(n).c_str()); }

void AnadeSalto(xmlDocPtr doc, xmlNodePtr padre) { xmlAddChild(padre, xmlNewDocText(doc, X("\n"))); }

// A child with its text, taken as plain text (a name with "&" or "<" is kept
// as it is), then the newline that keeps the saved file readable.
xmlNodePtr AnadeHijo(CMeltrixXML* doc, xmlNodePtr padre, const char* nombre, const std::string& texto) {
  xmlNodePtr hijo = AnadeHijoTextoXML(doc, padre, nombre, texto);
  AnadeSalto(doc->p_documento, padre);
  return hijo;
}

// Reinterprets the stored bits rather than converting the number: 0x3F800000 becomes 1.0. ComoBits
// is the exact inverse.
float ComoFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

uint32_t ComoBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// %G keeps six significant digits, so 1234567 is written as 1.23457E+06.
std::string G(float f) {
  char texto[64];
  std::snprintf(texto, sizeof texto, "%G", static_cast<double>(f));
  return texto;
}

// An event element a merge can rewrite: one date, read whole, its number a
// number, and magnitudes the record holds, each with a number and a value.
bool SucesoLegible(const xmlNode* evento) {
  int fechas = 0;
  int magnitudes = 0;
  for (const xmlNode* h = evento->children; h != nullptr; h = h->next) {
    if (EsElementoXML(h, "time")) {
      if (!FechaLegibleXML(h)) return false;
      ++fechas;
    } else if (EsElementoXML(h, "eventid")) {
      if (!EnteroLegibleXML(TextoNodoXML(h))) return false;
    } else if (EsElementoXML(h, "magnitude")) {
      // One magnitude beyond MAX_MAGS_SUCESO makes the event unreadable here, because LeeSuceso
      // would skip it and the rewritten section would lose it.
      if (h->children == nullptr || ++magnitudes > MAX_MAGS_SUCESO) return false;
      for (const xmlNode* c = h->children; c != nullptr; c = c->next) {
        if (EsElementoXML(c, "magnitudeid") && !EnteroLegibleXML(TextoNodoXML(c))) return false;
        if (EsElementoXML(c, "value") && !RealLegibleXML(TextoNodoXML(c))) return false;
      }
    }
  }
  // An event with no date or with two is refused, since the record has a single fecha.
  return fechas == 1;
}

}  // namespace

// Fills an element the caller has created and still has to place; only a null element makes it
// fail.
bool CMeltrixXML::EscribeSuceso(const SUCESO_REG& suceso, xmlNodePtr evento) {
  if (evento == nullptr) return false;
  ASERCION_TEXTO(suceso.convertido != 0, "suceso->convertido == true");
  AnadeHijo(this, evento, "txtevent", Traduce("Suceso"));
  AnadeHijo(this, evento, "name", DameTextoSuceso(p_LD, suceso.num_suc));
  // The date element comes back through this pointer and is attached here, so that it lands
  // between the name and the number.
  xmlNodePtr time = nullptr;
  EscribeFechaXML(suceso.fecha, &time, true);
  xmlAddChild(evento, time);
  AnadeSalto(p_documento, evento);
  AnadeHijo(this, evento, "eventid", std::to_string(suceso.num_suc));
  // A negative count writes no magnitudes and one that is too large stops at the end of the mags
  // array.
  const int32_t n = std::clamp<int32_t>(suceso.n_mags, 0, MAX_MAGS_SUCESO);
  for (int32_t i = 0; i < n; ++i) {
    const MAG_SUCESO& m = suceso.mags[i];
    xmlNodePtr magnitud = xmlNewDocNode(p_documento, nullptr, X("magnitude"), nullptr);
    std::string nombre;
    DameTextoMagnitudUniv(p_LD, &nombre, m.num_mag, true);
    AnadeHijo(this, magnitud, "name", nombre);
    AnadeHijo(this, magnitud, "magnitudeid", std::to_string(m.num_mag));
    // The element's text is the raw number, the part LeeSuceso reads back; the attributes below
    // carry the type, the formatted value and its units, which it ignores.
    xmlNodePtr valor = AnadeHijo(this, magnitud, "value", G(ComoFloat(m.valor)));
    xmlNewProp(valor, X("type"), X("FLOAT"));
    xmlNewProp(valor, X("tvalue"), X(FormateaValorMagnitudFalta(p_LD, m.num_mag, m.valor, false, nullptr).c_str()));
    xmlNewProp(valor, X("tunits"), X(DameTextoUnidadMagnitud(p_LD, m.num_mag, 0, 1.0f).c_str()));
    xmlAddChild(evento, magnitud);
    AnadeSalto(p_documento, evento);
  }
  return true;
}

bool CMeltrixXML::LeeSuceso(SUCESO_REG* suceso, xmlNodePtr evento) {
  // An element without children fails before the record is touched, so the caller's contents stay
  // as they were.
  if (suceso == nullptr || evento == nullptr || evento->children == nullptr) return false;
  *suceso = SUCESO_REG{};
  // ExportaSucesos writes only records with this flag set, so one read from the document must
  // carry it.
  suceso->convertido = 1;
  // A bad date or an empty magnitude is remembered while reading goes on, so the record still gets
  // whatever else the element holds.
  bool error = false;
  for (xmlNodePtr h = evento->children; h != nullptr; h = h->next) {
    if (h->type != XML_ELEMENT_NODE) continue;
    if (EsElementoXML(h, "time")) {
      if (!LeeFechaNodo(&suceso->fecha, h)) error = true;
    } else if (EsElementoXML(h, "eventid")) {
      suceso->num_suc = EnteroNodo(h);
    } else if (EsElementoXML(h, "magnitude")) {
      if (h->children == nullptr) {
        // n_mags is not raised here, so the next magnitude takes this slot and the array has no
        // gaps.
        FijaEstadoXML(XML_TABLA_AUSENTE, 0, (std::string("magnitude__") + TextoNodoXML(h)).c_str());
        error = true;
        continue;
      }
      // The record holds sixteen magnitudes; any further ones are not read.
      if (suceso->n_mags >= MAX_MAGS_SUCESO) continue;
      MAG_SUCESO& m = suceso->mags[suceso->n_mags];
      for (xmlNodePtr c = h->children; c != nullptr; c = c->next) {
        if (EsElementoXML(c, "magnitudeid")) {
          m.num_mag = EnteroNodo(c);
        } else if (EsElementoXML(c, "value")) {
          float valor = 0.0f;
          // When nothing can be parsed valor stays 0. The record stores the float's bits, so "2.5"
          // ends up as 0x40200000.
          std::sscanf(TextoNodoXML(c).c_str(), "%G", &valor);
          m.valor = ComoBits(valor);
        }
      }
      ++suceso->n_mags;
    }
  }
  return !error;
}

// The shared export runs SucesoLegible over the document's events before MezclaSucesos, so an
// unreadable one stops it while the section is still intact. The true after the title asks for a
// line break behind it.
bool CMeltrixXML::ExportaSucesos(const SUCESO_REG* registros, int32_t n) {
  // Events the device model does not know are left out, and that is no error.
  return ExportaSeccionRegistrosXML(
      *this, registros, n, "events", kModoSucesos, &CMeltrixXML::MezclaSucesos, "nameevents", Traduce("Sucesos"), true,
      "event", [this](const SUCESO_REG& r, xmlNodePtr e) { return EscribeSuceso(r, e); },
      [](const SUCESO_REG& r) { return r.convertido != 0; }, SucesoLegible);
}

bool CMeltrixXML::ImportaSucesos(const PETICION_REGISTROS& peticion, std::vector<SUCESO_REG>* registros) {
  // Set before the document is checked and left set on return, whatever the outcome.
  modofuncionamiento = kModoSucesos;
  registros->clear();
  if (p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  // The result of LeeSuceso is dropped, so a partly read event still takes part in the selection.
  const std::vector<SUCESO_REG> leidos = LeeSeccionRegistrosXML<SUCESO_REG>(
      p_documento, "events", "event", [this](SUCESO_REG* r, xmlNodePtr n) { LeeSuceso(r, n); });
  // A document without events is a success with an empty list, even for a request between dates.
  if (leidos.empty()) return true;
  *registros = SeleccionaSucesos(leidos, peticion);
  // Finding nothing counts as failure only between dates, and only when the document did hold
  // events.
  return (peticion.tipo_peticion & 0x7) != PET_ENTRE_FECHAS || !registros->empty();
}
