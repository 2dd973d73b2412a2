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
#include "files/mezcla_registros.h"
#include "files/motor_xml.h"
#include "model/registros.h"
#include "model/textos_registros.h"
#include "protocol/peticion_regs.h"

namespace {

constexpr int32_t kModoSucesos = 2;

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool Llamado(xmlNodePtr n, const char* nombre) {
  return n != nullptr && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), nombre) == 0;
}

std::string TextoNodo(xmlNodePtr n) {
  xmlChar* t = xmlNodeGetContent(n);
  std::string s = t != nullptr ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  return s;
}

int EnteroNodo(xmlNodePtr n) { return std::atoi(TextoNodo(n).c_str()); }

void AnadeSalto(xmlDocPtr doc, xmlNodePtr padre) { xmlAddChild(padre, xmlNewDocText(doc, X("\n"))); }

// A child with its text, then the newline that keeps the saved file readable.
xmlNodePtr AnadeHijo(xmlDocPtr doc, xmlNodePtr padre, const char* nombre, const std::string& texto) {
  xmlNodePtr hijo = xmlNewDocNode(doc, nullptr, X(nombre), nullptr);
  xmlNodeSetContent(hijo, X(texto.c_str()));
  xmlAddChild(padre, hijo);
  AnadeSalto(doc, padre);
  return hijo;
}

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

std::string G(float f) {
  char texto[64];
  std::snprintf(texto, sizeof texto, "%G", static_cast<double>(f));
  return texto;
}

// The events section under the document element; reported and null when
// the document has none.
xmlNodePtr SeccionSucesos(xmlDocPtr doc) {
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  if (raiz != nullptr)
    for (xmlNodePtr n = raiz->children; n != nullptr; n = n->next)
      if (Llamado(n, "events")) return n;
  ASERCION_TEXTO(false, "encontrado == true");
  FijaEstadoXML(XML_SIN_SECCION, kModoSucesos, "");
  return nullptr;
}

// Time stamps field by field, as unsigned numbers.
template <class F>
std::vector<uint32_t> Campos(const F& f) {
  return {static_cast<uint32_t>(f.anio), f.mes, f.dia, f.hora, f.minuto, f.segundo,
          static_cast<uint32_t>(f.milisegundos)};
}

int Compara(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

bool LeeSucesosXML(CMeltrixXML* doc, std::vector<SUCESO_REG>* registros) {
  const PETICION_REGS todos{};
  return doc != nullptr && doc->ImportaSucesos(todos, registros);
}

bool CMeltrixXML::EscribeSuceso(const SUCESO_REG& suceso, xmlNodePtr evento) {
  if (evento == nullptr) return false;
  ASERCION_TEXTO(suceso.convertido != 0, "suceso->convertido == true");
  AnadeHijo(p_documento, evento, "txtevent", Traduce("Suceso"));
  AnadeHijo(p_documento, evento, "name", DameTextoSuceso(p_LD, suceso.num_suc));
  xmlNodePtr time = nullptr;
  EscribeFechaXML(suceso.fecha, &time, true);
  xmlAddChild(evento, time);
  AnadeSalto(p_documento, evento);
  AnadeHijo(p_documento, evento, "eventid", std::to_string(suceso.num_suc));
  const int32_t n = std::clamp<int32_t>(suceso.n_mags, 0, MAX_MAGS_SUCESO);
  for (int32_t i = 0; i < n; ++i) {
    const MAG_SUCESO& m = suceso.mags[i];
    xmlNodePtr magnitud = xmlNewDocNode(p_documento, nullptr, X("magnitude"), nullptr);
    std::string nombre;
    DameTextoMagnitudUniv(p_LD, &nombre, m.num_mag, true);
    AnadeHijo(p_documento, magnitud, "name", nombre);
    AnadeHijo(p_documento, magnitud, "magnitudeid", std::to_string(m.num_mag));
    xmlNodePtr valor = AnadeHijo(p_documento, magnitud, "value", G(ComoFloat(m.valor)));
    xmlNewProp(valor, X("type"), X("FLOAT"));
    xmlNewProp(valor, X("tvalue"), X(FormateaValorMagnitudFalta(p_LD, m.num_mag, m.valor, false, nullptr).c_str()));
    xmlNewProp(valor, X("tunits"), X(DameTextoUnidadMagnitud(p_LD, m.num_mag, 0, 1.0f).c_str()));
    xmlAddChild(evento, magnitud);
    AnadeSalto(p_documento, evento);
  }
  return true;
}

bool CMeltrixXML::LeeSuceso(SUCESO_REG* suceso, xmlNodePtr evento) {
  if (suceso == nullptr || evento == nullptr || evento->children == nullptr) return false;
  *suceso = SUCESO_REG{};
  suceso->convertido = 1;
  bool error = false;
  for (xmlNodePtr h = evento->children; h != nullptr; h = h->next) {
    if (h->type != XML_ELEMENT_NODE) continue;
    if (Llamado(h, "time")) {
      if (!LeeFechaNodo(&suceso->fecha, h)) error = true;
    } else if (Llamado(h, "eventid")) {
      suceso->num_suc = EnteroNodo(h);
    } else if (Llamado(h, "magnitude")) {
      if (h->children == nullptr) {
        FijaEstadoXML(XML_TABLA_AUSENTE, 0, (std::string("magnitude__") + TextoNodo(h)).c_str());
        error = true;
        continue;
      }
      // The record holds sixteen magnitudes; any further ones are not read.
      if (suceso->n_mags >= MAX_MAGS_SUCESO) continue;
      MAG_SUCESO& m = suceso->mags[suceso->n_mags];
      for (xmlNodePtr c = h->children; c != nullptr; c = c->next) {
        if (Llamado(c, "magnitudeid")) {
          m.num_mag = EnteroNodo(c);
        } else if (Llamado(c, "value")) {
          float valor = 0.0f;
          std::sscanf(TextoNodo(c).c_str(), "%G", &valor);
          m.valor = ComoBits(valor);
        }
      }
      ++suceso->n_mags;
    }
  }
  return !error;
}

bool CMeltrixXML::ExportaSucesos(const SUCESO_REG* registros, int32_t n) {
  if (p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  if (registros == nullptr || n < 0) n = 0;
  std::vector<SUCESO_REG> mezcla;
  if (MezclaSucesos(registros, n, &mezcla)) {
    registros = mezcla.data();
    n = static_cast<int32_t>(mezcla.size());
  }
  CreaSeccionSucesos();
  modofuncionamiento = kModoSucesos;
  TextoEstado(-1, n, "");
  bool error = false;
  xmlNodePtr seccion = SeccionSucesos(p_documento);
  if (seccion != nullptr) {
    AnadeHijo(p_documento, seccion, "nameevents", Traduce("Sucesos"));
  } else {
    error = true;
  }
  const int32_t paso = PasoProgresoXML(n);
  for (int32_t i = 0; i < n; ++i) {
    if (i % paso == 0) TextoEstado(i, -1, "");
    if (registros[i].convertido == 0) continue;
    // Without a section nothing can be placed; that was reported once.
    if (seccion == nullptr) continue;
    xmlNodePtr evento = xmlNewDocNode(p_documento, nullptr, X("event"), nullptr);
    if (!EscribeSuceso(registros[i], evento)) {
      xmlFreeNode(evento);
      error = true;
      continue;
    }
    xmlAddChild(seccion, evento);
  }
  const bool guardado = Guarda();
  return !error && guardado;
}

bool CMeltrixXML::ImportaSucesos(const PETICION_REGS& peticion, std::vector<SUCESO_REG>* registros) {
  modofuncionamiento = kModoSucesos;
  if (registros == nullptr) return false;
  registros->clear();
  if (p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  // Every events element anywhere in the document, as "//events/*" selects.
  std::vector<xmlNodePtr> eventos;
  std::vector<xmlNodePtr> orden;
  std::vector<xmlNodePtr> pila{xmlDocGetRootElement(p_documento)};
  while (!pila.empty()) {
    xmlNodePtr n = pila.back();
    pila.pop_back();
    if (n == nullptr) continue;
    orden.push_back(n);
    std::vector<xmlNodePtr> hijos;
    for (xmlNodePtr h = n->children; h != nullptr; h = h->next)
      if (h->type == XML_ELEMENT_NODE) hijos.push_back(h);
    for (auto it = hijos.rbegin(); it != hijos.rend(); ++it) pila.push_back(*it);
  }
  for (xmlNodePtr n : orden)
    if (Llamado(n, "event") && Llamado(n->parent, "events")) eventos.push_back(n);
  std::vector<SUCESO_REG> leidos(eventos.size());
  for (std::size_t i = 0; i < eventos.size(); ++i) LeeSuceso(&leidos[i], eventos[i]);
  if (leidos.empty()) return true;

  switch (peticion.modo & 7) {
    case 0:
      *registros = std::move(leidos);
      return true;
    case 1:
    case 2: {
      const bool primero = (peticion.modo & 7) == 1;
      std::size_t elegido = 0;
      for (std::size_t i = 1; i < leidos.size(); ++i) {
        const int c = Compara(Campos(leidos[i].fecha), Campos(leidos[elegido].fecha));
        if (c == 0 || (primero ? c < 0 : c > 0)) elegido = i;
      }
      registros->push_back(leidos[elegido]);
      return true;
    }
    case 3: {
      const std::vector<uint32_t> desde = Campos(peticion.desde);
      const std::vector<uint32_t> hasta = Campos(peticion.hasta);
      for (const SUCESO_REG& s : leidos) {
        const std::vector<uint32_t> t = Campos(s.fecha);
        if (Compara(desde, t) <= 0 && Compara(t, hasta) < 0) registros->push_back(s);
      }
      return !registros->empty();
    }
    default:
      return false;
  }
}
