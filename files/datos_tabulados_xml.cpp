// The tabulated-data section of a settings document: one element per table,
// named by the table's acronym, holding the definition of its columns and
// its rows. Every value is written twice, as its octets in hexadecimal (what
// is read back) and as text for people.

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "files/indice_xml.h"
#include "files/motor_xml.h"
#include "files/nodos_valor_xml.h"
#include "model/datos_tabulados.h"
#include "model/textos_datos_tabulados.h"

namespace {

constexpr int32_t kModoDatosTabulados = 4;
// The profile allows at most 255 columns.
constexpr int32_t kMaxColumnas = 255;

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// A text field of the profile, even one its array does not terminate.
template <std::size_t N>
std::string Campo(const char (&campo)[N]) {
  return std::string(campo, strnlen(campo, N));
}

int32_t Columnas(const TABLA_DT& tabla) {
  return tabla.p_elems == nullptr ? 0 : std::clamp(tabla.num_elems, 0, kMaxColumnas);
}

// The acronyms become element names: one the document cannot hold as a
// name would make a saved file that no longer opens.
bool NombreValido(const std::string& nombre) { return xmlValidateNCName(X(nombre.c_str()), 0) == 0; }

void AnadeSalto(xmlDocPtr doc, xmlNodePtr padre) { xmlAddChild(padre, xmlNewDocText(doc, X("\n"))); }

// The next node in document order below raiz, or null past its subtree.
xmlNodePtr Siguiente(xmlNodePtr n, xmlNodePtr raiz) {
  if (n->children != nullptr && n->type == XML_ELEMENT_NODE) return n->children;
  while (n != raiz && n->next == nullptr) n = n->parent;
  return n == raiz ? nullptr : n->next;
}

// Whether some ancestor of n is an element so named.
bool TieneAntecesor(xmlNodePtr n, const char* nombre) {
  for (xmlNodePtr p = n->parent; p != nullptr; p = p->parent)
    if (EsElementoXML(p, nombre)) return true;
  return false;
}

// The first tabulated-data section of a settings document, in document
// order; null when there is none.
xmlNodePtr Seccion(xmlDocPtr doc) {
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  for (xmlNodePtr n = raiz; n != nullptr; n = Siguiente(n, raiz))
    if (EsElementoXML(n, "tabbeddatas") && TieneAntecesor(n, "docvantor")) return n;
  return nullptr;
}

// Whether the row element lies in a table element so named, inside a
// tabulated-data section of a settings document: the ancestors, nearest
// first, hold the table, then the section, then the document element.
bool EnTabla(xmlNodePtr registro, const char* acro_DT) {
  const char* buscados[] = {acro_DT, "tabbeddatas", "docvantor"};
  std::size_t k = 0;
  for (xmlNodePtr p = registro->parent; p != nullptr && k < 3; p = p->parent)
    if (EsElementoXML(p, buscados[k])) ++k;
  return k == 3;
}

}  // namespace

bool CMeltrixXML::EscribeDatoTabuladoHex(const TABLA_DT& tabla, const reg_y_selec& fila, xmlNodePtr registro) {
  const int32_t columnas = Columnas(tabla);
  ASERCION_TEXTO(static_cast<int32_t>(fila.r_DT.size()) == columnas,
                 "(int)(p_r_y_s->r_DT.size()) == p_r_y_s->p_contenedor->num_elems");
  // A row short of values writes those it has: the reader fills the rest.
  const int32_t n = std::min(columnas, static_cast<int32_t>(fila.r_DT.size()));
  for (int32_t i = 0; i < n; ++i) {
    const ELEM_DT& e = tabla.p_elems[i];
    const VALOR_DT& v = fila.r_DT[static_cast<std::size_t>(i)];
    xmlNodePtr valor = AnadeHijoTextoXML(this, registro, Campo(e.acro_elem_DT).c_str(),
                                         TextoCampoDatoTabulado(p_LD, e.tipo, v));
    PonAtributoXML(valor, "valhex", TextoCampoDatoTabuladoFijo(p_LD, e.tipo, v));
    AnadeSalto(p_documento, registro);
  }
  return true;
}

bool CMeltrixXML::LeeDatoTabuladoHex(const TABLA_DT& tabla, std::vector<VALOR_DT>* valores, xmlNodePtr registro) {
  if (valores == nullptr) return false;
  const int32_t columnas = Columnas(tabla);
  valores->assign(static_cast<std::size_t>(columnas), VALOR_DT{});
  if (registro == nullptr || registro->children == nullptr) return false;
  int32_t hijos = 0;
  for (xmlNodePtr h = registro->children; h != nullptr; h = h->next)
    if (h->type == XML_ELEMENT_NODE) ++hijos;
  ASERCION_TEXTO(hijos == columnas, "Subnodos->length == p_DT->num_elems");
  int32_t ind = 0;
  for (xmlNodePtr h = registro->children; h != nullptr && ind < columnas; h = h->next) {
    if (h->type != XML_ELEMENT_NODE) continue;
    ASERCION_TEXTO(EsElementoXML(h, Campo(tabla.p_elems[ind].acro_elem_DT).c_str()),
                   "strcmp (str.GetBuffer (0), p_DT->p_elems[ind].acro_elem_DT) == 0");
    xmlChar* hex = xmlGetProp(h, X("valhex"));
    const std::string texto = hex != nullptr ? reinterpret_cast<const char*>(hex) : "";
    xmlFree(hex);
    ASERCION_TEXTO(texto.size() % 2 == 0, "(len % 2) == 0");
    // More digits than a value holds are not taken at all.
    const std::size_t octetos = texto.size() / 2;
    if (octetos <= TAM_VALOR_DT)
      HexABytes(texto.c_str(), (*valores)[static_cast<std::size_t>(ind)].octetos, static_cast<int>(octetos));
    ++ind;
  }
  return true;
}

int32_t CMeltrixXML::ExportaDatosTabulados(const TABLA_DT& tabla, const std::vector<reg_y_selec>& filas, bool todas) {
  if (p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return -1;
  }
  xmlNodePtr seccion = Seccion(p_documento);
  if (seccion == nullptr) {
    ASERCION_TEXTO(false, "pNode_todos_DTs != NULL");
    FijaEstadoXML(XML_SIN_SECCION, kModoDatosTabulados, (path_documento + ": tabbeddatas").c_str());
    return -1;
  }
  const std::string acro = Campo(tabla.acro_DT);
  const int32_t columnas = Columnas(tabla);
  for (int32_t i = -1; i < columnas; ++i) {
    const std::string nombre = i < 0 ? acro : Campo(tabla.p_elems[i].acro_elem_DT);
    if (!NombreValido(nombre)) {
      FijaEstadoXML(XML_NOMBRE_NO_VALIDO, i, nombre.c_str());
      return -1;
    }
  }
  // The table is looked for among the section's tables only: a column of
  // another table may carry the same acronym.
  xmlNodePtr mi_DT = nullptr;
  for (xmlNodePtr n = seccion->children; n != nullptr && mi_DT == nullptr; n = n->next)
    if (EsElementoXML(n, acro.c_str())) mi_DT = n;
  if (mi_DT == nullptr) mi_DT = AnadeHijoTextoXML(this, seccion, acro.c_str(), Campo(tabla.texto_DT));

  modofuncionamiento = kModoDatosTabulados;
  const int32_t total = static_cast<int32_t>(filas.size());
  TextoEstado(-1, total, "");

  xmlNodePtr fields = NuevoElementoXML(this, "fields");
  for (int32_t i = 0; i < columnas; ++i) {
    const ELEM_DT& e = tabla.p_elems[i];
    xmlNodePtr field = AnadeHijoTextoXML(this, fields, "field", Campo(e.acro_elem_DT));
    PonAtributoXML(field, "txc", Campo(e.texto_corto));
    PonAtributoXML(field, "txl", Campo(e.texto_largo));
    const std::string unidad = Campo(e.texto_cuarto);
    PonAtributoXML(field, "tunits", TraduceDato(unidad.c_str()));
  }
  xmlAddChild(mi_DT, fields);

  int32_t escritas = 0;
  const int32_t paso = PasoProgresoXML(total);
  for (int32_t i = 0; i < total; ++i) {
    if (i % paso == 0) TextoEstado(i, -1, "");
    const reg_y_selec& fila = filas[static_cast<std::size_t>(i)];
    if (!todas && fila.seleccionado != 1) continue;
    xmlNodePtr registro = NuevoElementoXML(this, "tabbedregister");
    EscribeDatoTabuladoHex(tabla, fila, registro);
    xmlAddChild(mi_DT, registro);
    AnadeSalto(p_documento, mi_DT);
    ++escritas;
  }
  // The table written last stands last in its section.
  xmlUnlinkNode(mi_DT);
  xmlAddChild(seccion, mi_DT);
  OlvidaIndice();
  // The document says whose data it holds.
  EscribeModelo();
  return Guarda() ? escritas : -1;
}

int32_t CMeltrixXML::ImportaDatosTabulados(TABLA_DT* tabla, std::vector<reg_y_selec>* filas) {
  modofuncionamiento = kModoDatosTabulados;
  if (p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return 0;
  }
  if (tabla == nullptr || filas == nullptr) return 0;
  const std::string acro = Campo(tabla->acro_DT);
  int32_t leidas = 0;
  xmlNodePtr raiz = xmlDocGetRootElement(p_documento);
  for (xmlNodePtr n = raiz; n != nullptr; n = Siguiente(n, raiz)) {
    if (!EsElementoXML(n, "tabbedregister") || !EnTabla(n, acro.c_str())) continue;
    reg_y_selec fila;
    LeeDatoTabuladoHex(*tabla, &fila.r_DT, n);
    fila.seleccionado = 1;
    fila.guardado = 1;
    fila.p_contenedor = tabla;
    filas->push_back(std::move(fila));
    ++leidas;
  }
  return leidas;
}
