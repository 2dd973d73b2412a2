#include "files/pagina_impresion.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "comms/sesiones.h"
#include "core/TarsyCfg.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "files/motor_xml.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/sesion_ext.h"
#include "model/terminos_logica.h"
#include "model/tipos.h"
#include "platform/system_error.h"

struct DocumentoImpresion {
  std::string path_xml;
  std::string hoja;  // the stylesheet's path
  xmlDocPtr doc = nullptr;
  // The stylesheet's parameters: name and text (quoted when handed over).
  std::vector<std::pair<std::string, std::string>> parametros;

  DocumentoImpresion() = default;
  DocumentoImpresion(const DocumentoImpresion&) = delete;
  DocumentoImpresion& operator=(const DocumentoImpresion&) = delete;
  ~DocumentoImpresion() {
    if (doc != nullptr) xmlFreeDoc(doc);
  }
};

namespace {

namespace fs = std::filesystem;

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool Igual(const xmlChar* a, const char* b) { return a != nullptr && std::strcmp(reinterpret_cast<const char*>(a), b) == 0; }

std::mutex& CerrojoLimites() {
  static std::mutex m;
  return m;
}

LIMITES_PAGINA& Limites() {
  static LIMITES_PAGINA limites;
  return limites;
}

// ---- what the stylesheet may read -------------------------------------------------

std::string Canonica(const std::string& ruta) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(ruta), ec);
  return ec ? fs::path(ruta).lexically_normal().string() : p.string();
}

// The files the page being made may read: its document and its stylesheet.
// Set on the thread that makes the page, for as long as it makes it.
thread_local const std::vector<std::string>* t_legibles = nullptr;

class Legibles {
 public:
  Legibles(const std::string& documento, const std::string& hoja)
      : rutas_{Canonica(documento), Canonica(hoja)}, anterior_(t_legibles) {
    t_legibles = &rutas_;
  }
  ~Legibles() { t_legibles = anterior_; }
  Legibles(const Legibles&) = delete;
  Legibles& operator=(const Legibles&) = delete;

 private:
  std::vector<std::string> rutas_;
  const std::vector<std::string>* anterior_;
};

int LecturaPermitida(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* ruta) {
  if (t_legibles == nullptr || ruta == nullptr) return 0;
  const std::string canonica = Canonica(ruta);
  return std::find(t_legibles->begin(), t_legibles->end(), canonica) != t_legibles->end() ? 1 : 0;
}

// Whatever a document or stylesheet loads while the page is made (imports,
// document()) is read as the program reads its own documents: no network,
// entities kept as references, no DTD read; and only the files the page may
// read (libxslt refuses the others, by name, before the loader is called).
xsltDocLoaderFunc& CargadorOriginal() {
  static xsltDocLoaderFunc original = nullptr;
  return original;
}

xmlDocPtr CargadorSeguro(const xmlChar* uri, xmlDictPtr dict, int opciones, void* ctxt, xsltLoadType tipo) {
  opciones &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
  opciones |= XML_PARSE_NONET;
  return CargadorOriginal()(uri, dict, opciones, ctxt, tipo);
}

// The rules every stylesheet of the program is held to: no file written, no
// folder made, nothing from the network, no file read but the page's own.
// The default ones also hold while a stylesheet is compiled (its imports and
// includes).
xsltSecurityPrefsPtr Seguridad() {
  static xsltSecurityPrefsPtr seguridad = [] {
    xsltSecurityPrefsPtr s = xsltNewSecurityPrefs();
    if (s == nullptr) return s;
    for (xsltSecurityOption o : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
                                 XSLT_SECPREF_WRITE_NETWORK}) {
      xsltSetSecurityPrefs(s, o, xsltSecurityForbid);
    }
    xsltSetSecurityPrefs(s, XSLT_SECPREF_READ_FILE, LecturaPermitida);
    return s;
  }();
  return seguridad;
}

void InstalaCargador() {
  static std::once_flag una;
  std::call_once(una, [] {
    // Setting a loader replaces the default one: keep it to call it.
    CargadorOriginal() = xsltDocDefaultLoader;
    xsltSetLoaderFunc(CargadorSeguro);
    xsltSetDefaultSecurityPrefs(Seguridad());
  });
}

// The libraries' messages while one page is made, for the user's error text
// (a stylesheet that says much is cut: only its first line is shown).
constexpr std::size_t kMaxMensajes = 64 * 1024;

void RecogeMensaje(void* contexto, const char* formato, ...) {
  auto* texto = static_cast<std::string*>(contexto);
  if (texto->size() >= kMaxMensajes) return;
  va_list args;
  va_start(args, formato);
  *texto += FormatoV(formato, args);
  va_end(args);
  if (texto->size() > kMaxMensajes) texto->resize(kMaxMensajes);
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
  // What went wrong: the first line said that is more than where (libxslt
  // says where first: "runtime error: file ... element ...", or "error");
  // the first line when all are; a dash when nothing was said.
  std::string Primero() const {
    std::string primera;
    std::size_t inicio = 0;
    while (inicio < texto_.size()) {
      std::size_t fin = texto_.find('\n', inicio);
      if (fin == std::string::npos) fin = texto_.size();
      std::string l = texto_.substr(inicio, fin - inicio);
      inicio = fin + 1;
      while (!l.empty() && std::isspace(static_cast<unsigned char>(l.back()))) l.pop_back();
      if (l.empty()) continue;
      if (primera.empty()) primera = l;
      const bool donde = l == "error" || l == "warning" || l.rfind("runtime error: ", 0) == 0 ||
                         l.rfind("compilation error: ", 0) == 0;
      if (!donde) return l;
    }
    return primera.empty() ? "-" : primera;
  }

 private:
  std::string texto_;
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

// The elements of the document that pass the test, in document order,
// walked without recursion.
template <class Prueba>
std::vector<xmlNodePtr> Elementos(xmlDocPtr doc, Prueba prueba) {
  std::vector<xmlNodePtr> hallados;
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  for (xmlNodePtr n = raiz; n != nullptr;) {
    if (prueba(n)) hallados.push_back(n);
    if (n->children != nullptr && n->type == XML_ELEMENT_NODE) {
      n = n->children;
      continue;
    }
    while (n != nullptr && n != raiz && n->next == nullptr) n = n->parent;
    n = n == nullptr || n == raiz ? nullptr : n->next;
  }
  return hallados;
}

// Every logic value of the document.
void DesglosaLogicas(xmlDocPtr doc, const LOGICAL_DEVICE* p_LD) {
  for (xmlNodePtr v : Elementos(doc, EsValorLogica)) DesglosaLogica(v, p_LD);
}

// What the translator gives for a text it lacks ("<<<<(ausente)SA=...",
// "<<<< Sin idioma:...") and an option list for a value it lacks ("<<!!op=").
bool EsTextoAusente(const xmlChar* texto) {
  return texto != nullptr && (std::strncmp(reinterpret_cast<const char*>(texto), "<<<<", 4) == 0 ||
                              std::strncmp(reinterpret_cast<const char*>(texto), "<<!!", 4) == 0);
}

// The attribute that holds an element's text for people: an option of the
// limits names itself in "id", a value shows itself in "tvalue".
const char* AtributoTexto(xmlNodePtr n) { return Igual(n->name, "eval") ? "id" : "tvalue"; }

bool ConTextoAusente(xmlNodePtr n) {
  if (n->type != XML_ELEMENT_NODE) return false;
  xmlChar* texto = xmlGetProp(n, X(AtributoTexto(n)));
  const bool ausente = EsTextoAusente(texto);
  xmlFree(texto);
  return ausente;
}

// A value or option whose text the profile and the languages lack (a user
// magnitude nobody has named, a value missing from its option list) is shown
// by what it is: the magnitude or signal of that number, or the number. The
// document keeps its text: reading it back compares that text.
void TextosLegibles(xmlDocPtr doc, const LOGICAL_DEVICE* p_LD) {
  for (xmlNodePtr v : Elementos(doc, ConTextoAusente)) {
    xmlChar* contenido = xmlNodeGetContent(v);
    std::string numero = contenido != nullptr ? reinterpret_cast<const char*>(contenido) : "";
    xmlFree(contenido);
    numero.erase(std::remove_if(numero.begin(), numero.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
                 numero.end());
    int32_t tipo_aj = -1;
    if (Igual(v->name, "or_value") || Igual(v->name, "and_value")) {
      tipo_aj = DDWORDENUM_SEN;
    } else if (p_LD != nullptr) {
      const std::string acronimo = AjusteDelValor(v);
      int32_t tipo = -1;
      const void* p = acronimo.empty() ? nullptr : BuscaElementoLD(p_LD, acronimo.c_str(), &tipo);
      if (p != nullptr && tipo == D_AJUSTE) tipo_aj = static_cast<const NODO_AJUSTE*>(p)->tipo_aj;
    }
    const bool es_numero = !numero.empty() && std::all_of(numero.begin(), numero.end(), [](unsigned char c) {
      return std::isdigit(c) != 0 || c == '-';
    });
    std::string texto = numero;
    if (es_numero && tipo_aj == DDWORDENUM_MED) {
      texto = Formato(TraduceFormato("Magnitud %s"), numero.c_str());
    } else if (es_numero && tipo_aj == DDWORDENUM_SEN) {
      texto = Formato(TraduceFormato("Señal %s"), numero.c_str());
    }
    xmlSetProp(v, X(AtributoTexto(v)), X(texto.c_str()));
  }
}

std::string TextoError(const char* formato, const std::string& a) {
  return Formato(TraduceFormato(formato), a.c_str());
}

std::string TextoError(const char* formato, const std::string& a, const std::string& b) {
  return Formato(TraduceFormato(formato), a.c_str(), b.c_str());
}

// ---- what the page says of the printout ---------------------------------------------

void Parametro(DocumentoImpresion* d, const char* nombre, std::string texto) {
  d->parametros.emplace_back(nombre, std::move(texto));
}

// The stylesheet's headings in the user's language, and what was printed:
// the installation (or the kind of session), the device's address on its
// line, its model, the date and time and the program's version.
void ParametrosPagina(DocumentoImpresion* d, const LOGICAL_DEVICE* p_LD) {
  const struct {
    const char* nombre;
    const char* texto;
  } kTitulos[] = {
      {"t-ajustes", TEXTO_ENTORNO("Ajustes")},       {"t-ajuste", TEXTO_ENTORNO("Ajuste")},
      {"t-tabla", TEXTO_ENTORNO("Tabla")},           {"t-valor", TEXTO_ENTORNO("Valor")},
      {"t-unidades", TEXTO_ENTORNO("Unidades")},     {"t-limites", TEXTO_ENTORNO("Límites")},
      {"t-paso", TEXTO_ENTORNO("paso")},             {"t-memoria", TEXTO_ENTORNO("memoria")},
      {"t-fecha", TEXTO_ENTORNO("Fecha")},           {"t-numero", TEXTO_ENTORNO("Número")},
      {"t-magnitudes", TEXTO_ENTORNO("Magnitudes")}, {"t-minimo-maximo", TEXTO_ENTORNO("Magnitudes (mínimo .. máximo)")},
      {"t-modelo", TEXTO_ENTORNO("Modelo")},         {"t-instalacion", TEXTO_ENTORNO("Instalación")},
      {"t-direccion", TEXTO_ENTORNO("Dirección")},   {"t-impreso", TEXTO_ENTORNO("Impreso")},
      {"t-programa", TEXTO_ENTORNO("Programa")},
  };
  for (const auto& t : kTitulos) Parametro(d, t.nombre, Traduce(t.texto));

  const std::time_t ahora = std::time(nullptr);
  std::tm local{};
  localtime_r(&ahora, &local);
  char fecha[128] = {};
  std::strftime(fecha, sizeof fecha, TraduceFormato("%d/%m/%Y %H:%M:%S"), &local);
  Parametro(d, "impreso", fecha);
  const TarsyCfg* cfg = ObtenTarsyCfg();
  Parametro(d, "programa", std::string("Setara ") + (cfg != nullptr ? cfg->GetVersionPrograma() : ""));
  if (p_LD == nullptr) return;
  // The model as the document's header writes it.
  Parametro(d, "modelo", Campo(p_LD->nombre_asteriscos_x));
  if (p_LD->p_ses != nullptr) Parametro(d, "instalacion", Campo(p_LD->p_ses->nombre_ses));
  const int32_t tipo = DameTipoSesionLD(p_LD);
  if (const PAR_EQ* e = DameEquipoSesionLD(p_LD); e != nullptr && tipo != SES_EMULACION) {
    Parametro(d, "direccion", std::to_string(e->dir));
  }
}

// A text as an XPath literal: in the quotes it does not hold, or, holding
// both, put together with concat().
std::string LiteralXPath(const std::string& texto) {
  if (texto.find('\'') == std::string::npos) return "'" + texto + "'";
  if (texto.find('"') == std::string::npos) return "\"" + texto + "\"";
  std::string r = "concat(";
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t q = texto.find('\'', inicio);
    r += "'" + texto.substr(inicio, q - inicio) + "'";
    if (q == std::string::npos) break;
    r += ", \"'\", ";
    inicio = q + 1;
  }
  return r + ")";
}

// ---- the transform, in a process of its own -----------------------------------------

// What the transform's process may hold: every block libxml2 and libxslt
// allocate is counted, and one past the limit is refused (the libraries
// then fail with a memory error).
struct Presupuesto {
  std::size_t limite = 0;
  std::size_t usado = 0;
  bool agotado = false;
};
Presupuesto g_presupuesto;

bool Cabe(std::size_t n) {
  if (n <= g_presupuesto.limite && g_presupuesto.usado <= g_presupuesto.limite - n) return true;
  g_presupuesto.agotado = true;
  return false;
}

void Resta(std::size_t n) { g_presupuesto.usado -= std::min(n, g_presupuesto.usado); }

void* PideMemoria(std::size_t n) {
  if (!Cabe(n)) return nullptr;
  void* p = std::malloc(n);
  if (p != nullptr) g_presupuesto.usado += malloc_usable_size(p);
  return p;
}

void DevuelveMemoria(void* p) {
  if (p == nullptr) return;
  Resta(malloc_usable_size(p));
  std::free(p);
}

void* AmpliaMemoria(void* p, std::size_t n) {
  const std::size_t antes = p != nullptr ? malloc_usable_size(p) : 0;
  if (n > antes && !Cabe(n - antes)) return nullptr;
  void* q = std::realloc(p, n);
  if (q != nullptr) {
    Resta(antes);
    g_presupuesto.usado += malloc_usable_size(q);
  }
  return q;
}

char* CopiaTextoMemoria(const char* s) {
  const std::size_t n = std::strlen(s) + 1;
  auto* d = static_cast<char*>(PideMemoria(n));
  if (d != nullptr) std::memcpy(d, s, n);
  return d;
}

// What the process tells: a mark, then the page ('B') or the reason ('M');
// 'R' alone when it ran out of memory.
constexpr char kPagina = 'B';
constexpr char kMotivo = 'M';
constexpr char kSinMemoria = 'R';

bool Escribe(int fd, const char* datos, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, datos, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    datos += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// The body of the transform's process: the stylesheet applied with its
// parameters, and the page or the reason written to fd.
void Transforma(xsltStylesheetPtr estilo, const DocumentoImpresion& d, std::size_t memoria, int fd) {
  // A fault here is the page's, not the program's: no crash report.
  for (int senial : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(senial, SIG_DFL);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  g_presupuesto.limite = memoria;
  xmlMemSetup(DevuelveMemoria, PideMemoria, AmpliaMemoria, CopiaTextoMemoria);
  Mensajes mensajes;

  std::vector<std::string> textos;
  for (const auto& [nombre, texto] : d.parametros) {
    textos.push_back(nombre);
    textos.push_back(LiteralXPath(texto));
  }
  std::vector<const char*> parametros;
  for (const std::string& t : textos) parametros.push_back(t.c_str());
  parametros.push_back(nullptr);

  xsltTransformContextPtr ctxt = xsltNewTransformContext(estilo, d.doc);
  bool bien = ctxt != nullptr && xsltSetCtxtSecurityPrefs(Seguridad(), ctxt) == 0;
  xmlDocPtr pagina =
      bien ? xsltApplyStylesheetUser(estilo, d.doc, parametros.data(), nullptr, nullptr, ctxt) : nullptr;
  bien = pagina != nullptr && ctxt->state == XSLT_STATE_OK;
  xmlChar* buffer = nullptr;
  int longitud = 0;
  if (bien) bien = xsltSaveResultToString(&buffer, &longitud, pagina, estilo) == 0 && buffer != nullptr && longitud > 0;
  // A block refused on the way may have left a value out without a word:
  // such a page is no page.
  if (g_presupuesto.agotado) {
    Escribe(fd, &kSinMemoria, 1);
  } else if (bien) {
    Escribe(fd, &kPagina, 1);
    Escribe(fd, reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(longitud));
  } else {
    const std::string motivo = mensajes.Primero();
    Escribe(fd, &kMotivo, 1);
    Escribe(fd, motivo.data(), motivo.size());
  }
  ::close(fd);
  ::_exit(0);
}

// The page of the compiled stylesheet, made by a child process within the
// limits; false with the reason for the user.
bool TransformaAislado(xsltStylesheetPtr estilo, const DocumentoImpresion& d, std::string* texto,
                       std::string* motivo) {
  const LIMITES_PAGINA limites = LimitesPaginaImpresion();
  int tubo[2];
  if (::pipe2(tubo, O_CLOEXEC) != 0) {
    *motivo = platform::SystemErrorText(errno);
    return false;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    *motivo = platform::SystemErrorText(errno);
    ::close(tubo[0]);
    ::close(tubo[1]);
    return false;
  }
  if (pid == 0) {
    ::close(tubo[0]);
    Transforma(estilo, d, limites.memoria, tubo[1]);
  }
  ::close(tubo[1]);
  // Read as it comes (a full pipe would stop the child), until the child
  // closes it or the time is up.
  std::string recibido;
  const auto fin = std::chrono::steady_clock::now() + limites.tiempo;
  bool a_tiempo = true;
  for (;;) {
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
    if (resta.count() <= 0) {
      a_tiempo = false;
      break;
    }
    pollfd p{tubo[0], POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(resta.count(), 1000)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    if (r == 0) continue;
    char buffer[64 * 1024];
    const ssize_t n = ::read(tubo[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // The page is held within the same bound as the child held it.
    if (recibido.size() + static_cast<std::size_t>(n) > limites.memoria + 1) {
      recibido.clear();
      recibido.push_back(kSinMemoria);
      ::kill(pid, SIGKILL);
      break;
    }
    recibido.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(tubo[0]);
  if (!a_tiempo) ::kill(pid, SIGKILL);
  int estado = 0;
  while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
  }
  if (!a_tiempo) {
    const long segundos = static_cast<long>((limites.tiempo.count() + 999) / 1000);
    *motivo = Formato(TraduceFormato("no terminó en %ld s"), segundos);
    return false;
  }
  if (!recibido.empty() && recibido[0] == kSinMemoria) {
    *motivo = Formato(TraduceFormato("necesita más de %ld MiB de memoria"),
                      static_cast<long>((limites.memoria + (1u << 20) - 1) >> 20));
    return false;
  }
  if (!recibido.empty() && recibido[0] == kMotivo) {
    *motivo = recibido.substr(1);
    return false;
  }
  if (recibido.size() > 1 && recibido[0] == kPagina && WIFEXITED(estado) && WEXITSTATUS(estado) == 0) {
    texto->assign(recibido, 1);
    return true;
  }
  *motivo = WIFSIGNALED(estado) ? Formato(TraduceFormato("se detuvo con la señal %d"), WTERMSIG(estado))
                                : Formato(TraduceFormato("se detuvo con el código %d"),
                                          WIFEXITED(estado) ? WEXITSTATUS(estado) : -1);
  return false;
}

}  // namespace

void FijaLimitesPaginaImpresion(const LIMITES_PAGINA& limites) {
  std::lock_guard<std::mutex> l(CerrojoLimites());
  Limites() = limites;
}

LIMITES_PAGINA LimitesPaginaImpresion() {
  std::lock_guard<std::mutex> l(CerrojoLimites());
  return Limites();
}

bool EsDocumentoImpresionXML(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".xml";
}

std::shared_ptr<DocumentoImpresion> PreparaPaginaImpresionXML(const std::string& path_xml,
                                                              const LOGICAL_DEVICE* p_LD, std::string* error) {
  error->clear();
  InstalaCargador();
  auto d = std::make_shared<DocumentoImpresion>();
  d->path_xml = path_xml;
  d->doc = xmlReadFile(path_xml.c_str(), nullptr, OpcionesParserXML());
  if (d->doc == nullptr) {
    *error = TextoError(TEXTO_ENTORNO("No se puede leer %s"), path_xml);
    return nullptr;
  }
  const std::string href = HojaDelDocumento(d->doc);
  if (href.empty()) {
    *error = TextoError(TEXTO_ENTORNO("%s no nombra hoja de estilo"), path_xml);
    return nullptr;
  }
  // The stylesheet is a file beside the document or named by its path; an
  // address of another kind is never fetched.
  fs::path hoja(href);
  if (href.find("://") != std::string::npos) {
    *error = TextoError(TEXTO_ENTORNO("No se encuentra la hoja de estilo %s"), href);
    return nullptr;
  }
  if (hoja.is_relative()) hoja = fs::path(path_xml).parent_path() / hoja;
  std::error_code ec;
  if (!fs::is_regular_file(hoja, ec)) {
    *error = TextoError(TEXTO_ENTORNO("No se encuentra la hoja de estilo %s"), hoja.string());
    return nullptr;
  }
  d->hoja = hoja.string();
  if (p_LD != nullptr) DesglosaLogicas(d->doc, p_LD);
  TextosLegibles(d->doc, p_LD);
  ParametrosPagina(d.get(), p_LD);
  return d;
}

bool HazPaginaImpresionXML(const DocumentoImpresion& d, std::string* path_html, std::string* error) {
  path_html->clear();
  error->clear();
  InstalaCargador();
  // Only the document and the stylesheet are read, from here on.
  Legibles legibles(d.path_xml, d.hoja);
  std::string texto;
  {
    Mensajes mensajes;
    xmlDocPtr doc_hoja = xmlReadFile(d.hoja.c_str(), nullptr, OpcionesParserXML() | XML_PARSE_NOCDATA);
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
      *error = TextoError(TEXTO_ENTORNO("La hoja de estilo %s no es válida: %s"), d.hoja, motivo);
      return false;
    }
    std::string motivo;
    const bool hecha = TransformaAislado(estilo, d, &texto, &motivo);
    xsltFreeStylesheet(estilo);
    if (!hecha) {
      *error = TextoError(TEXTO_ENTORNO("La hoja de estilo %s no se puede aplicar: %s"), d.hoja, motivo);
      return false;
    }
  }
  fs::path html(d.path_xml);
  html.replace_extension(".html");
  if (EscribeReemplazandoXML(html.string(), texto) != 0) {
    *error = TextoError(TEXTO_ENTORNO("No se puede escribir %s"), html.string());
    return false;
  }
  *path_html = html.string();
  return true;
}

bool PaginaImpresionXML(const std::string& path_xml, const LOGICAL_DEVICE* p_LD, std::string* path_html,
                        std::string* error) {
  path_html->clear();
  const std::shared_ptr<DocumentoImpresion> d = PreparaPaginaImpresionXML(path_xml, p_LD, error);
  return d != nullptr && HazPaginaImpresionXML(*d, path_html, error);
}
