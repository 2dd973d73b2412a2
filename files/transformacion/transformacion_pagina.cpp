#include "files/transformacion/transformacion_pagina.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlmemory.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>

#include "core/formato.h"
#include "files/motor_xml.h"
#include "platform/read_regular.h"
#include "platform/system_error.h"

namespace {

// What libxml2 reads from a local file (a document, a schema and the
// schemas it includes, a stylesheet) it opens here, as a regular file only:
// a FIFO or a device at the name fails the read instead of holding the
// program for ever. A name that is not there is left to libxml2's own
// readers, which say so as ever.
struct LecturaXML {
  int fd = -1;  // -1: refused, every read fails
};

// The last local file the reader refused, and why: libxml2's own message
// for a schema it could not include says neither.
struct RechazoXML {
  std::string path;
  int error = 0;
};
thread_local RechazoXML t_rechazo;

bool EsURILocal(const char* uri) {
  return uri != nullptr && (std::strstr(uri, "://") == nullptr || std::strncmp(uri, "file://", 7) == 0);
}

int CoincideLecturaXML(const char* uri) {
  return EsURILocal(uri) ? 1 : 0;
}

void* AbreLecturaXML(const char* uri) {
  if (!EsURILocal(uri)) return nullptr;
  std::string path = uri;
  if (path.rfind("file://localhost/", 0) == 0) {
    path.erase(0, 16);
  } else if (path.rfind("file:///", 0) == 0) {
    path.erase(0, 7);
  }
  int error = 0;
  int fd = platform::OpenRegularForReading(path, &error);
  if (fd < 0 && error == ENOENT) {
    // A name written as a URI, with its escapes.
    if (char* sin_escapes = xmlURIUnescapeString(path.c_str(), 0, nullptr)) {
      if (path != sin_escapes) fd = platform::OpenRegularForReading(sin_escapes, &error);
      xmlFree(sin_escapes);
    }
  }
  if (fd < 0) t_rechazo = RechazoXML{path, error != 0 ? error : EIO};
  if (fd < 0 && error != ENOTSUP && error != EISDIR) return nullptr;
  auto* lectura = new (std::nothrow) LecturaXML;
  if (lectura == nullptr) {
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  lectura->fd = fd;
  return lectura;
}

int LeeLecturaXML(void* contexto, char* buffer, int largo) {
  auto* lectura = static_cast<LecturaXML*>(contexto);
  if (lectura == nullptr || lectura->fd < 0 || largo < 0) return -1;
  for (;;) {
    const ssize_t n = ::read(lectura->fd, buffer, static_cast<std::size_t>(largo));
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<int>(n);
  }
}

int CierraLecturaXML(void* contexto) {
  auto* lectura = static_cast<LecturaXML*>(contexto);
  if (lectura == nullptr) return -1;
  const int r = lectura->fd >= 0 ? ::close(lectura->fd) : 0;
  delete lectura;
  return r;
}

}  // namespace

// The options every document of the program is read with; here, so that
// the transform's program reads the print's document as the program does.
// The first call puts the reader of local files above libxml2's own.
int OpcionesParserXML() {
  static std::once_flag instalada;
  std::call_once(instalada, [] {
    xmlInitParser();
    xmlRegisterInputCallbacks(CoincideLecturaXML, AbreLecturaXML, LeeLecturaXML, CierraLecturaXML);
  });
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_DTDVALID
  // nor XML_PARSE_NOBLANKS: entities stay references, the DTD is never read,
  // white space stays. XML_PARSE_HUGE stays off, so libxml2's limits on depth
  // and sizes bound what a file can make it do.
  return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

bool LecturaRechazadaXML(std::string* path, int* error) {
  if (t_rechazo.error == 0) return false;
  *path = t_rechazo.path;
  *error = t_rechazo.error;
  return true;
}

void OlvidaLecturaRechazadaXML() { t_rechazo = RechazoXML{}; }

xmlDocPtr LeeDocumentoXML(xmlParserCtxtPtr ctxt, const std::string& path, int opciones, int* error) {
  int ignorado = 0;
  if (error == nullptr) error = &ignorado;
  const int fd = platform::OpenRegularForReading(path, error);
  if (fd < 0) return nullptr;
  // Under its own name, so that what it refers to is found from its folder.
  xmlDocPtr doc = ctxt != nullptr ? xmlCtxtReadFd(ctxt, fd, path.c_str(), nullptr, opciones)
                                  : xmlReadFd(fd, path.c_str(), nullptr, opciones);
  ::close(fd);
  return doc;
}

namespace {

namespace fs = std::filesystem;

// ---- the request ---------------------------------------------------------------------

// "SPG" and the format's version, then little-endian lengths before texts.
constexpr char kFirma[4] = {'S', 'P', 'G', '1'};

void Anade(std::string* s, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void AnadeTexto(std::string* s, const std::string& texto) {
  Anade(s, texto.size(), 4);
  *s += texto;
}

bool LeeNumero(const LectorPeticion& lee, int bytes, std::uint64_t* v) {
  unsigned char b[8] = {};
  if (!lee(reinterpret_cast<char*>(b), static_cast<std::size_t>(bytes))) return false;
  *v = 0;
  for (int i = bytes - 1; i >= 0; --i) *v = (*v << 8) | b[i];
  return true;
}

// A text of at most maximo bytes, read in pieces: a length that promises more
// than arrives costs no more than what arrived.
bool LeeTexto(const LectorPeticion& lee, int bytes_longitud, std::uint64_t maximo, std::string* texto) {
  std::uint64_t n = 0;
  if (!LeeNumero(lee, bytes_longitud, &n) || n > maximo) return false;
  texto->clear();
  constexpr std::size_t kTrozo = 64 * 1024;
  while (n > 0) {
    const std::size_t trozo = static_cast<std::size_t>(std::min<std::uint64_t>(n, kTrozo));
    const std::size_t antes = texto->size();
    texto->resize(antes + trozo);
    if (!lee(texto->data() + antes, trozo)) return false;
    n -= trozo;
  }
  return true;
}

// ---- what the stylesheet may read ------------------------------------------------------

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

// ---- what the transform may hold ----------------------------------------------------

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

// Every block libxml2 and libxslt allocate is counted, and the first one
// past the limit ends the page there: the answer is that it ran out of
// memory and the program ends at once. A refused block is never handed
// back, since some of the libraries' paths use it without a look (XPath
// evaluation among them) and would crash instead of answering, and others
// take it for an empty result and go on (a string-length of -1): a page
// with a block refused on the way is no page. A block the system refuses
// within the limit (the process's own limits are lower) ends the page the
// same way, and so does any allocation of the program's own code.
struct Presupuesto {
  std::size_t limite = 0;
  std::size_t usado = 0;
  int fd = -1;  // where the answer goes
};
Presupuesto g_presupuesto;

// The answer that the memory ran out, with the bytes the transform could
// hold, and the end of the process: nothing of the page goes out.
[[noreturn]] void SinMemoria() {
  char respuesta[32];
  const int n = std::snprintf(respuesta, sizeof respuesta, "%c%zu", kRespuestaSinMemoria, g_presupuesto.limite);
  Escribe(g_presupuesto.fd, respuesta, n > 0 ? static_cast<std::size_t>(n) : 1);
  ::_exit(0);
}

// True when n more bytes fit; past the limit it does not return.
bool Cabe(std::size_t n) {
  if (n <= g_presupuesto.limite && g_presupuesto.usado <= g_presupuesto.limite - n) return true;
  SinMemoria();
}

void Resta(std::size_t n) { g_presupuesto.usado -= std::min(n, g_presupuesto.usado); }

void* PideMemoria(std::size_t n) {
  if (!Cabe(n)) return nullptr;
  void* p = std::malloc(n);
  if (p == nullptr) SinMemoria();
  g_presupuesto.usado += malloc_usable_size(p);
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
  if (q == nullptr && n > 0) SinMemoria();
  if (q != nullptr) {
    Resta(antes);
    g_presupuesto.usado += malloc_usable_size(q);
  }
  return q;
}

// The bytes the process has mapped, as its statistics count them; 0 when
// they cannot be read.
std::uint64_t MemoriaMapeada() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char texto[128] = {};
  const ssize_t n = ::read(fd, texto, sizeof texto - 1);
  ::close(fd);
  if (n <= 0) return 0;
  const unsigned long long paginas = std::strtoull(texto, nullptr, 10);
  const long pagina = ::sysconf(_SC_PAGESIZE);
  return pagina > 0 ? static_cast<std::uint64_t>(paginas) * static_cast<std::uint64_t>(pagina) : 0;
}

// The memory the transform may hold: what the request allows, and no more
// than three quarters of what the process may still map under its own limit
// (a shell's "ulimit -v"), the rest being left to the allocator's own
// bookkeeping, the stack and the program's code.
std::size_t MemoriaPermitida(std::uint64_t pedida) {
  std::uint64_t limite = pedida;
  rlimit r{};
  if (::getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY) {
    const std::uint64_t mapeada = MemoriaMapeada();
    const std::uint64_t libre = r.rlim_cur > mapeada ? r.rlim_cur - mapeada : 0;
    limite = std::min(limite, libre - libre / 4);
  }
  return static_cast<std::size_t>(std::min<std::uint64_t>(limite, SIZE_MAX));
}

char* CopiaTextoMemoria(const char* s) {
  const std::size_t n = std::strlen(s) + 1;
  auto* d = static_cast<char*>(PideMemoria(n));
  if (d != nullptr) std::memcpy(d, s, n);
  return d;
}

void Responde(int fd, char marca, const std::string& texto = {}) {
  Escribe(fd, &marca, 1);
  Escribe(fd, texto.data(), texto.size());
}

void Responde(int fd, char marca, const xmlChar* texto, int longitud) {
  Escribe(fd, &marca, 1);
  Escribe(fd, reinterpret_cast<const char*>(texto), static_cast<std::size_t>(longitud));
}

// The stylesheet compiled; null, with why in motivo, when it is not one.
xsltStylesheetPtr Compila(const std::string& hoja, const Mensajes& mensajes, std::string* motivo) {
  int error = 0;
  xmlDocPtr doc_hoja = LeeDocumentoXML(nullptr, hoja, OpcionesParserXML() | XML_PARSE_NOCDATA, &error);
  xsltStylesheetPtr estilo = doc_hoja != nullptr ? xsltParseStylesheetDoc(doc_hoja) : nullptr;
  if (estilo != nullptr) return estilo;
  if (error != 0) {
    *motivo = hoja + ": " + platform::SystemErrorText(error);
    return nullptr;
  }
  // The parser is quiet: what it found wrong is its last error.
  *motivo = mensajes.Primero();
  const xmlError* ultimo = doc_hoja == nullptr ? xmlGetLastError() : nullptr;
  if (ultimo != nullptr && ultimo->message != nullptr) {
    *motivo = ultimo->message;
    while (!motivo->empty() && std::isspace(static_cast<unsigned char>(motivo->back()))) motivo->pop_back();
  }
  // A stylesheet that did not compile leaves its document to the caller.
  if (doc_hoja != nullptr) xmlFreeDoc(doc_hoja);
  return nullptr;
}

}  // namespace

std::string CodificaPeticionPagina(const PeticionPagina& p) {
  std::string s(kFirma, sizeof kFirma);
  Anade(&s, p.memoria, 8);
  AnadeTexto(&s, p.path_xml);
  AnadeTexto(&s, p.hoja);
  Anade(&s, p.parametros.size(), 4);
  for (const auto& [nombre, texto] : p.parametros) {
    AnadeTexto(&s, nombre);
    AnadeTexto(&s, texto);
  }
  Anade(&s, p.documento.size(), 8);
  s += p.documento;
  return s;
}

bool LeePeticionPagina(const LectorPeticion& lee, PeticionPagina* p) {
  char firma[sizeof kFirma];
  if (!lee(firma, sizeof firma) || std::memcmp(firma, kFirma, sizeof firma) != 0) return false;
  std::uint64_t parametros = 0;
  if (!LeeNumero(lee, 8, &p->memoria) || !LeeTexto(lee, 4, kMaxRutaPagina, &p->path_xml) ||
      !LeeTexto(lee, 4, kMaxRutaPagina, &p->hoja) || !LeeNumero(lee, 4, &parametros) ||
      parametros > kMaxParametrosPagina) {
    return false;
  }
  p->parametros.clear();
  for (std::uint64_t i = 0; i < parametros; ++i) {
    std::string nombre;
    std::string texto;
    if (!LeeTexto(lee, 4, kMaxTextoParametroPagina, &nombre) || !LeeTexto(lee, 4, kMaxTextoParametroPagina, &texto)) {
      return false;
    }
    p->parametros.emplace_back(std::move(nombre), std::move(texto));
  }
  // A document larger than the memory it may use could never be read there.
  return LeeTexto(lee, 8, std::min(p->memoria, kMaxDocumentoPagina), &p->documento) && !p->path_xml.empty() &&
         !p->hoja.empty() && p->path_xml.find('\0') == std::string::npos && p->hoja.find('\0') == std::string::npos;
}

void TransformaPeticionPagina(const PeticionPagina& p, int fd) {
  g_presupuesto.limite = MemoriaPermitida(p.memoria);
  g_presupuesto.fd = fd;
  // An allocation of this code that fails (a message, a parameter) ends the
  // page as one of the libraries' does, not with an exception nobody takes.
  std::set_new_handler(SinMemoria);
  xmlMemSetup(DevuelveMemoria, PideMemoria, AmpliaMemoria, CopiaTextoMemoria);
  InstalaCargador();
  // Only the document and the stylesheet are read.
  Legibles legibles(p.path_xml, p.hoja);
  Mensajes mensajes;

  std::string motivo;
  xsltStylesheetPtr estilo = Compila(p.hoja, mensajes, &motivo);
  if (estilo == nullptr) {
    Responde(fd, kRespuestaHojaNoValida, motivo);
    return;
  }
  // The document as the print prepared it, with its file's name as its base.
  xmlDocPtr doc = xmlReadMemory(p.documento.data(), static_cast<int>(p.documento.size()), p.path_xml.c_str(), nullptr,
                                OpcionesParserXML());

  std::vector<std::string> textos;
  for (const auto& [nombre, texto] : p.parametros) {
    textos.push_back(nombre);
    textos.push_back(LiteralXPath(texto));
  }
  std::vector<const char*> parametros;
  for (const std::string& t : textos) parametros.push_back(t.c_str());
  parametros.push_back(nullptr);

  xsltTransformContextPtr ctxt = doc != nullptr ? xsltNewTransformContext(estilo, doc) : nullptr;
  bool bien = ctxt != nullptr && xsltSetCtxtSecurityPrefs(Seguridad(), ctxt) == 0;
  xmlDocPtr pagina = bien ? xsltApplyStylesheetUser(estilo, doc, parametros.data(), nullptr, nullptr, ctxt) : nullptr;
  bien = pagina != nullptr && ctxt->state == XSLT_STATE_OK;
  xmlChar* buffer = nullptr;
  int longitud = 0;
  if (bien) bien = xsltSaveResultToString(&buffer, &longitud, pagina, estilo) == 0 && buffer != nullptr && longitud > 0;
  if (bien) {
    Responde(fd, kRespuestaPagina, buffer, longitud);
  } else if (doc == nullptr && xmlGetLastError() != nullptr && xmlGetLastError()->message != nullptr) {
    std::string texto = xmlGetLastError()->message;
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.back()))) texto.pop_back();
    Responde(fd, kRespuestaMotivo, texto);
  } else {
    Responde(fd, kRespuestaMotivo, mensajes.Primero());
  }
  // The process ends here: what it holds goes with it.
}
