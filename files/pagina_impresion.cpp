#include "files/pagina_impresion.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/tree.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "files/motor_xml.h"
#include "model/nodos.h"
#include "model/terminos_logica.h"
#include "model/tipos.h"

namespace {

namespace fs = std::filesystem;

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool Igual(const xmlChar* a, const char* b) { return a != nullptr && std::strcmp(reinterpret_cast<const char*>(a), b) == 0; }

// Whatever a document or stylesheet loads while the page is made (imports,
// document()) is read as the program reads its own documents: no network,
// entities kept as references, no DTD read.
xsltDocLoaderFunc& CargadorOriginal() {
  static xsltDocLoaderFunc original = nullptr;
  return original;
}

xmlDocPtr CargadorSeguro(const xmlChar* uri, xmlDictPtr dict, int opciones, void* ctxt, xsltLoadType tipo) {
  opciones &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
  opciones |= XML_PARSE_NONET;
  return CargadorOriginal()(uri, dict, opciones, ctxt, tipo);
}

void InstalaCargador() {
  static std::once_flag una;
  std::call_once(una, [] {
    // Setting a loader replaces the default one: keep it to call it.
    CargadorOriginal() = xsltDocDefaultLoader;
    xsltSetLoaderFunc(CargadorSeguro);
  });
}

// The libraries' messages while one page is made, for the user's error text.
void RecogeMensaje(void* contexto, const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  *static_cast<std::string*>(contexto) += FormatoV(formato, args);
  va_end(args);
}

class Mensajes {
 public:
  // libxslt says its own; the XPath compiler speaks through libxml2.
  Mensajes() {
    xsltSetGenericErrorFunc(&texto_, RecogeMensaje);
    xmlSetGenericErrorFunc(&texto_, RecogeMensaje);
  }
  ~Mensajes() {
    xsltSetGenericErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
  }
  Mensajes(const Mensajes&) = delete;
  Mensajes& operator=(const Mensajes&) = delete;
  // The first line said, or a dash when nothing was.
  std::string Primero() const {
    std::string l = texto_.substr(0, texto_.find('\n'));
    while (!l.empty() && std::isspace(static_cast<unsigned char>(l.back()))) l.pop_back();
    return l.empty() ? "-" : l;
  }

 private:
  std::string texto_;
};

struct Documento {
  xmlDocPtr doc = nullptr;
  ~Documento() {
    if (doc != nullptr) xmlFreeDoc(doc);
  }
};

// The href of the document's xml-stylesheet instruction; empty when none.
std::string HojaDelDocumento(xmlDocPtr doc) {
  for (xmlNodePtr n = doc->children; n != nullptr; n = n->next) {
    if (n->type != XML_PI_NODE || !Igual(n->name, "xml-stylesheet") || n->content == nullptr) continue;
    const std::string datos = reinterpret_cast<const char*>(n->content);
    const std::size_t p = datos.find("href");
    if (p == std::string::npos) continue;
    std::size_t q = datos.find('=', p);
    if (q == std::string::npos) continue;
    q = datos.find_first_not_of(" \t\r\n", q + 1);
    if (q == std::string::npos || (datos[q] != '"' && datos[q] != '\'')) continue;
    const std::size_t fin = datos.find(datos[q], q + 1);
    if (fin == std::string::npos) continue;
    return datos.substr(q + 1, fin - q - 1);
  }
  return {};
}

// The setting a value element belongs to: the id of its nearest "setting".
std::string AjusteDelValor(xmlNodePtr valor) {
  for (xmlNodePtr n = valor->parent; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
    if (!Igual(n->name, "setting")) continue;
    xmlChar* id = xmlGetProp(n, X("id"));
    std::string texto = id != nullptr ? reinterpret_cast<const char*>(id) : "";
    xmlFree(id);
    return texto;
  }
  return {};
}

const char* ClaseBloque(int clase) {
  switch (clase) {
    case BLOQUE_SALIDA: return "output";
    case BLOQUE_LED: return "led";
    case BLOQUE_ENTRADA_LOGICA: return "logicinput";
    default: return "input";
  }
}

void AnadeTerminos(xmlNodePtr bloque, const char* nombre, const std::vector<TERMINO_LOGICA>& terminos) {
  for (const TERMINO_LOGICA& t : terminos) {
    xmlNodePtr e = xmlNewTextChild(bloque, nullptr, X(nombre), X(t.texto.c_str()));
    if (t.negado) xmlSetProp(e, X("negated"), X("1"));
  }
}

// A logic block's value: its terms read from its bytes with the setting's
// texts, as elements under the value for the stylesheet to lay out. A value
// that is not the setting's (another size, not hexadecimal) stays as it is.
void DesglosaLogica(xmlNodePtr valor, const LOGICAL_DEVICE* p_LD) {
  const std::string acronimo = AjusteDelValor(valor);
  int32_t tipo = -1;
  void* p = acronimo.empty() ? nullptr : BuscaElementoLD(p_LD, acronimo.c_str(), &tipo);
  if (p == nullptr || tipo != D_AJUSTE) return;
  std::string hex;
  for (xmlNodePtr c = valor->children; c != nullptr; c = c->next) {
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content != nullptr) {
      hex += reinterpret_cast<const char*>(c->content);
    }
  }
  hex.erase(std::remove_if(hex.begin(), hex.end(), [](unsigned char c) { return std::isspace(c) != 0; }), hex.end());
  if (hex.empty() || hex.size() % 2 != 0 ||
      !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c) != 0; })) {
    return;
  }
  std::vector<uint8_t> bytes(hex.size() / 2);
  HexABytes(hex.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  std::vector<BLOQUE_LOGICA> bloques;
  if (!BloquesLogicaCom(p_LD, static_cast<const NODO_AJUSTE*>(p), bytes.data(), static_cast<int32_t>(bytes.size()),
                        &bloques)) {
    return;
  }
  for (const BLOQUE_LOGICA& b : bloques) {
    xmlNodePtr e = xmlNewChild(valor, nullptr, X("lblock"), nullptr);
    xmlSetProp(e, X("kind"), X(ClaseBloque(b.clase)));
    xmlSetProp(e, X("label"), X(b.etiqueta.c_str()));
    if (b.ecuacion) {
      xmlSetProp(e, X("gate"), X(b.es_and ? "AND" : "OR"));
      if (!b.detras.empty()) xmlSetProp(e, X("after"), X(b.detras.c_str()));
    }
    AnadeTerminos(e, "or_term", b.terminos_or);
    AnadeTerminos(e, "and_term", b.terminos_and);
  }
}

bool EsValorLogica(xmlNodePtr n) {
  if (n->type != XML_ELEMENT_NODE || !Igual(n->name, "value")) return false;
  xmlChar* tipo = xmlGetProp(n, X("type"));
  const bool es = Igual(tipo, "INPUTS") || Igual(tipo, "INTUTS8KVE") || Igual(tipo, "OUTPUTSLEDS");
  xmlFree(tipo);
  return es;
}

// Every logic value of the document, walked without recursion.
void DesglosaLogicas(xmlDocPtr doc, const LOGICAL_DEVICE* p_LD) {
  std::vector<xmlNodePtr> valores;
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  for (xmlNodePtr n = raiz; n != nullptr;) {
    if (EsValorLogica(n)) valores.push_back(n);
    if (n->children != nullptr && n->type == XML_ELEMENT_NODE) {
      n = n->children;
      continue;
    }
    while (n != nullptr && n != raiz && n->next == nullptr) n = n->parent;
    n = n == nullptr || n == raiz ? nullptr : n->next;
  }
  for (xmlNodePtr v : valores) DesglosaLogica(v, p_LD);
}

std::string TextoError(const char* formato, const std::string& a) {
  return Formato(TraduceFormato(formato), a.c_str());
}

std::string TextoError(const char* formato, const std::string& a, const std::string& b) {
  return Formato(TraduceFormato(formato), a.c_str(), b.c_str());
}

}  // namespace

bool EsDocumentoImpresionXML(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".xml";
}

bool PaginaImpresionXML(const std::string& path_xml, const LOGICAL_DEVICE* p_LD, std::string* path_html,
                        std::string* error) {
  path_html->clear();
  error->clear();
  InstalaCargador();
  Documento documento;
  documento.doc = xmlReadFile(path_xml.c_str(), nullptr, OpcionesParserXML());
  if (documento.doc == nullptr) {
    *error = TextoError(TEXTO_ENTORNO("No se puede leer %s"), path_xml);
    return false;
  }
  const std::string href = HojaDelDocumento(documento.doc);
  if (href.empty()) {
    *error = TextoError(TEXTO_ENTORNO("%s no nombra hoja de estilo"), path_xml);
    return false;
  }
  // The stylesheet is a file beside the document or named by its path; an
  // address of another kind is never fetched.
  fs::path hoja(href);
  if (href.find("://") != std::string::npos) {
    *error = TextoError(TEXTO_ENTORNO("No se encuentra la hoja de estilo %s"), href);
    return false;
  }
  if (hoja.is_relative()) hoja = fs::path(path_xml).parent_path() / hoja;
  std::error_code ec;
  if (!fs::is_regular_file(hoja, ec)) {
    *error = TextoError(TEXTO_ENTORNO("No se encuentra la hoja de estilo %s"), hoja.string());
    return false;
  }
  Mensajes mensajes;
  xmlDocPtr doc_hoja = xmlReadFile(hoja.c_str(), nullptr, OpcionesParserXML() | XML_PARSE_NOCDATA);
  xsltStylesheetPtr estilo = doc_hoja != nullptr ? xsltParseStylesheetDoc(doc_hoja) : nullptr;
  if (estilo == nullptr) {
    // The parser is quiet: what it found wrong is its last error.
    std::string motivo = mensajes.Primero();
    const xmlError* ultimo = doc_hoja == nullptr ? xmlGetLastError() : nullptr;
    if (ultimo != nullptr && ultimo->message != nullptr) {
      motivo = ultimo->message;
      while (!motivo.empty() && std::isspace(static_cast<unsigned char>(motivo.back()))) motivo.pop_back();
    }
    // A stylesheet that did not compile leaves its document to the caller.
    if (doc_hoja != nullptr) xmlFreeDoc(doc_hoja);
    *error = TextoError(TEXTO_ENTORNO("La hoja de estilo %s no es válida: %s"), hoja.string(), motivo);
    return false;
  }
  if (p_LD != nullptr) DesglosaLogicas(documento.doc, p_LD);

  xsltSecurityPrefsPtr seguridad = xsltNewSecurityPrefs();
  xsltTransformContextPtr ctxt = xsltNewTransformContext(estilo, documento.doc);
  bool bien = seguridad != nullptr && ctxt != nullptr;
  if (bien) {
    for (xsltSecurityOption o : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
                                 XSLT_SECPREF_WRITE_NETWORK}) {
      bien = bien && xsltSetSecurityPrefs(seguridad, o, xsltSecurityForbid) == 0;
    }
    bien = bien && xsltSetCtxtSecurityPrefs(seguridad, ctxt) == 0;
  }
  xmlDocPtr pagina = bien ? xsltApplyStylesheetUser(estilo, documento.doc, nullptr, nullptr, nullptr, ctxt) : nullptr;
  bien = pagina != nullptr && ctxt->state == XSLT_STATE_OK;
  std::string texto;
  if (bien) {
    xmlChar* buffer = nullptr;
    int longitud = 0;
    bien = xsltSaveResultToString(&buffer, &longitud, pagina, estilo) == 0 && buffer != nullptr && longitud > 0;
    if (bien) texto.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(longitud));
    xmlFree(buffer);
  }
  if (pagina != nullptr) xmlFreeDoc(pagina);
  if (ctxt != nullptr) xsltFreeTransformContext(ctxt);
  if (seguridad != nullptr) xsltFreeSecurityPrefs(seguridad);
  xsltFreeStylesheet(estilo);
  if (!bien) {
    *error = TextoError(TEXTO_ENTORNO("La hoja de estilo %s no se puede aplicar: %s"), hoja.string(), mensajes.Primero());
    return false;
  }
  fs::path html(path_xml);
  html.replace_extension(".html");
  if (EscribeReemplazandoXML(html.string(), texto) != 0) {
    *error = TextoError(TEXTO_ENTORNO("No se puede escribir %s"), html.string());
    return false;
  }
  *path_html = html.string();
  return true;
}
