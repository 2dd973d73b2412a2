#include "files/cid_tcf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "core/servicios_sesion.h"
#include "files/motor_xml.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "profiles/fichero_compacto.h"
#include "platform/own_files.h"

namespace {

// The import's work files, each "<prefix><six characters><extension>" in the
// work folder: the archive taken apart and the parts taken out of it.
const platform::WorkFileName kArchivoImportado("fichTMP*.zip");
const platform::WorkFileName kParteImportada("temp??????.*");

constexpr const char* kTipoTrozo = "vantor_PRF";
constexpr const char* kAtributoDatos = "evantor:Data";
constexpr const char* kAtributoTamano = "evantor:size";
constexpr std::size_t kBloqueGzip = 8192;

bool Interactivo() {
  const char* modo = ModoAppPrograma();
  return modo == nullptr || *modo == '\0';
}

struct LiberaDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Documento = std::unique_ptr<xmlDoc, LiberaDoc>;

struct CierraFichero {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A new file of the folder named prefijo, six characters of its own and
// extension, open for binary writing; null (errno set) when it cannot be
// made.
std::FILE* CreaUnico(const std::string& carpeta, const char* prefijo, const char* extension, std::string* path) {
  std::string nombre;
  const int fd = platform::MakeUniqueFile(carpeta, prefijo, extension, &nombre);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    const int e = errno;
    ::close(fd);
    ::unlink(nombre.c_str());
    errno = e;
    return nullptr;
  }
  *path = nombre;
  return f;
}

// The work files of one import that go with it.
struct FicherosTrabajo {
  std::vector<std::string> paths;
  ~FicherosTrabajo() {
    for (const std::string& p : paths) ::unlink(p.c_str());
  }
};

std::string SinSaltoFinal(std::string texto) {
  while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r' || texto.back() == ' ')) texto.pop_back();
  return texto;
}

// The parser's failure into the last-result record: code 2, its error
// number and "file: reason", the file as the user named it.
void FijaErrorCarga(xmlParserCtxtPtr ctxt, const std::string& nombre) {
  const xmlError* error = ctxt != nullptr ? xmlCtxtGetLastError(ctxt) : nullptr;
  if (error == nullptr || error->code == 0) error = xmlGetLastError();
  int numero = XML_ERR_DOCUMENT_EMPTY;
  std::string razon;
  if (error != nullptr && error->code != 0) {
    numero = error->code;
    if (error->message != nullptr) razon = error->message;
  }
  FijaEstadoXML(XML_ERROR_PARSER, numero, (nombre + ": " + SinSaltoFinal(razon)).c_str());
}

void FijaDemasiadoGrande(const std::string& nombre, std::size_t maximo, bool tcf = false) {
  const std::string razon =
      Formato(TraduceFormato(tcf ? "demasiado grande para un fichero TCF (más de %llu octetos)"
                                 : "demasiado grande para un fichero CID (más de %llu octetos)"),
              static_cast<unsigned long long>(maximo));
  FijaEstadoXML(XML_ERROR_PARSER, EFBIG, (nombre + ": " + razon).c_str());
}

// The descriptor the parser reads, and how much more it may give.
struct LecturaAcotada {
  int fd;
  std::size_t quedan;
  bool excedida = false;
};

int LeeFd(void* contexto, char* buffer, int n) {
  auto* l = static_cast<LecturaAcotada*>(contexto);
  if (n <= 0) return 0;
  // A byte past the bound is asked for: a file that grew past it fails.
  const std::size_t pedido = l->quedan < static_cast<std::size_t>(n) ? l->quedan + 1 : static_cast<std::size_t>(n);
  for (;;) {
    const ssize_t leidos = ::read(l->fd, buffer, pedido);
    if (leidos >= 0) {
      if (static_cast<std::size_t>(leidos) > l->quedan) {
        l->excedida = true;
        return -1;
      }
      l->quedan -= static_cast<std::size_t>(leidos);
      return static_cast<int>(leidos);
    }
    if (errno != EINTR) return -1;
  }
}

int CierraFd(void* contexto) {
  ::close(static_cast<LecturaAcotada*>(contexto)->fd);
  return 0;
}

// Loads a file of at most `maximo` bytes as XML as it is on disk: the
// parser's own readers would take a gzip file for the XML inside it. A
// larger file is refused unread. Null, with code 2 in the last-result record
// naming the file as `nombre`, when it is too large, not well-formed or
// cannot be read.
Documento Carga(const std::string& path, const std::string& nombre, std::size_t maximo) {
  // Only a regular file: a FIFO or a device at the name is never waited on.
  int e = 0;
  const int fd = platform::OpenRegularForReading(path, &e);
  if (fd < 0) {
    FijaEstadoXML(XML_ERROR_PARSER, e, (nombre + ": " + MotivoSistema(e)).c_str());
    return nullptr;
  }
  struct stat datos {};
  if (::fstat(fd, &datos) == 0 && static_cast<uint64_t>(datos.st_size) > maximo) {
    ::close(fd);
    FijaDemasiadoGrande(nombre, maximo);
    return nullptr;
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) {
    ::close(fd);
    FijaEstadoXML(XML_ERROR_PARSER, ENOMEM, (nombre + ": " + MotivoSistema(ENOMEM)).c_str());
    return nullptr;
  }
  xmlResetLastError();
  xmlCtxtUseOptions(ctxt, OpcionesParserXML());
  // The parser closes the descriptor through CierraFd in every case.
  LecturaAcotada lectura{fd, maximo};
  xmlDocPtr doc = xmlCtxtReadIO(ctxt, LeeFd, CierraFd, &lectura, path.c_str(), nullptr, OpcionesParserXML());
  if (doc == nullptr || xmlDocGetRootElement(doc) == nullptr || lectura.excedida) {
    if (lectura.excedida) {
      FijaDemasiadoGrande(nombre, maximo);
    } else {
      FijaErrorCarga(ctxt, nombre);
    }
    if (doc != nullptr) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    return nullptr;
  }
  xmlFreeParserCtxt(ctxt);
  return Documento(doc);
}

// Each schema is compiled the first time it is asked for and kept for the
// rest of the run.
class EsquemasCompilados {
 public:
  ~EsquemasCompilados() {
    for (auto& [path, e] : compilados_) {
      xmlSchemaFree(e.esquema);
      xmlFreeDoc(e.doc);
    }
  }
  xmlSchemaPtr Obten(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = compilados_.find(path);
    if (it != compilados_.end()) return it->second.esquema;
    if (path.empty()) return nullptr;
    // Read like any document, so that its failures are only answered.
    xmlDocPtr doc = LeeDocumentoXML(nullptr, path, OpcionesParserXML());
    if (doc == nullptr) return nullptr;
    xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewDocParserCtxt(doc);
    if (pctxt == nullptr) {
      xmlFreeDoc(doc);
      return nullptr;
    }
    xmlSchemaSetParserStructuredErrors(pctxt, IgnoraErrores, nullptr);
    xmlSchemaPtr esquema = xmlSchemaParse(pctxt);
    xmlSchemaFreeParserCtxt(pctxt);
    if (esquema == nullptr) {
      xmlFreeDoc(doc);
      return nullptr;
    }
    compilados_[path] = Compilado{doc, esquema};
    return esquema;
  }

 private:
  static void IgnoraErrores(void*, xmlErrorPtr) {}
  struct Compilado {
    xmlDocPtr doc = nullptr;  // the schema keeps pointers into it
    xmlSchemaPtr esquema = nullptr;
  };
  std::mutex mutex_;
  std::map<std::string, Compilado> compilados_;
};

xmlSchemaPtr Esquema(const std::string& path) {
  static EsquemasCompilados esquemas;
  return esquemas.Obten(path);
}

void PrimerError(void* contexto, xmlErrorPtr error) {
  auto* razon = static_cast<std::string*>(contexto);
  if (razon->empty() && error != nullptr) {
    *razon = error->message != nullptr ? SinSaltoFinal(error->message) : "schema error";
  }
}

enum class Validez { kValido, kSinEsquema, kNoValido };

// The document against the schema: any error the validator reports
// refuses it.
Validez Valida(xmlSchemaPtr esquema, xmlDocPtr doc, std::string* razon) {
  if (esquema == nullptr) return Validez::kSinEsquema;
  xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(esquema);
  if (vctxt == nullptr) return Validez::kSinEsquema;
  razon->clear();
  xmlSchemaSetValidStructuredErrors(vctxt, PrimerError, razon);
  const int r = xmlSchemaValidateDoc(vctxt, doc);
  xmlSchemaFreeValidCtxt(vctxt);
  if (r == 0 && razon->empty()) return Validez::kValido;
  if (razon->empty()) *razon = "schema error " + std::to_string(r);
  return Validez::kNoValido;
}

// An attribute's name as written, prefix included.
bool NombreAtributo(const xmlAttr* a, const char* nombre) {
  if (a->ns != nullptr && a->ns->prefix != nullptr) {
    const std::size_t n = std::strlen(reinterpret_cast<const char*>(a->ns->prefix));
    return std::strncmp(nombre, reinterpret_cast<const char*>(a->ns->prefix), n) == 0 && nombre[n] == ':' &&
           xmlStrEqual(a->name, BAD_CAST(nombre + n + 1));
  }
  return xmlStrEqual(a->name, BAD_CAST nombre);
}

// The value of the attribute named so, as written; an entity reference in
// it stays a reference. Null when the element has no such attribute.
const xmlAttr* Atributo(const xmlNode* nodo, const char* nombre) {
  for (const xmlAttr* a = nodo->properties; a != nullptr; a = a->next) {
    if (NombreAtributo(a, nombre)) return a;
  }
  return nullptr;
}

std::string ValorAtributo(const xmlAttr* a) {
  std::string valor;
  if (a == nullptr) return valor;
  for (const xmlNode* n = a->children; n != nullptr; n = n->next) {
    if (n->type == XML_TEXT_NODE && n->content != nullptr) {
      valor += reinterpret_cast<const char*>(n->content);
    } else if (n->type == XML_ENTITY_REF_NODE) {
      valor += '&';
      valor += reinterpret_cast<const char*>(n->name);
      valor += ';';
    }
  }
  return valor;
}

bool EsElemento(const xmlNode* n, const char* nombre, const char* ns) {
  if (n == nullptr || n->type != XML_ELEMENT_NODE || !xmlStrEqual(n->name, BAD_CAST nombre)) return false;
  if (ns == nullptr) return n->ns == nullptr;
  return n->ns != nullptr && xmlStrEqual(n->ns->href, BAD_CAST ns);
}

// The nodes an expression selects, in document order.
std::vector<xmlNodePtr> Selecciona(xmlDocPtr doc, const char* expresion) {
  std::vector<xmlNodePtr> nodos;
  xmlXPathContextPtr ctxt = xmlXPathNewContext(doc);
  if (ctxt == nullptr) return nodos;
  xmlXPathRegisterNs(ctxt, BAD_CAST "shr", BAD_CAST kNamespaceSCL);
  xmlXPathRegisterNs(ctxt, BAD_CAST "vantor", BAD_CAST kNamespaceVantorSCL);
  xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST expresion, ctxt);
  if (r != nullptr && r->type == XPATH_NODESET && r->nodesetval != nullptr) {
    for (int i = 0; i < r->nodesetval->nodeNr; ++i) nodos.push_back(r->nodesetval->nodeTab[i]);
  }
  xmlXPathFreeObject(r);
  xmlXPathFreeContext(ctxt);
  return nodos;
}

xmlNodePtr PrimeroDe(xmlDocPtr doc, const char* expresion) {
  const std::vector<xmlNodePtr> nodos = Selecciona(doc, expresion);
  return nodos.empty() ? nullptr : nodos.front();
}

// The first access point of an IED of that type among the IEDs selected.
// The type is compared here, not inside the expression, so that no model
// text can change what the expression means.
xmlNodePtr PuntoAcceso(xmlDocPtr doc, const char* expresion_ieds, const std::string& modelo) {
  for (xmlNodePtr ied : Selecciona(doc, expresion_ieds)) {
    const xmlAttr* tipo = Atributo(ied, "type");
    if (tipo == nullptr || ValorAtributo(tipo) != modelo) continue;
    for (xmlNodePtr h = ied->children; h != nullptr; h = h->next) {
      if (EsElemento(h, "AccessPoint", kNamespaceSCL)) return h;
    }
  }
  return nullptr;
}

// The element copied as the root of a document of its own and saved there:
// the namespaces it uses from above come along with it.
bool GuardaParte(xmlNodePtr elemento, const std::string& path) {
  Documento parte(xmlNewDoc(BAD_CAST "1.0"));
  if (parte == nullptr) return false;
  if (elemento != nullptr) {
    xmlNodePtr copia = xmlDocCopyNode(elemento, parte.get(), 1);
    if (copia == nullptr) return false;
    xmlDocSetRootElement(parte.get(), copia);
    xmlReconciliateNs(parte.get(), copia);
  }
  // The work file the import made for it is written in place through the
  // door, and libxml2 is handed the descriptor, never the name.
  int error = 0;
  const int fd = platform::OpenRegularForWriting(path, O_TRUNC, &error);
  if (fd < 0) {
    errno = error;
    return false;
  }
  errno = 0;
  xmlSaveCtxtPtr guardado = xmlSaveToFd(fd, "UTF-8", 0);
  bool bien = guardado != nullptr && xmlSaveDoc(guardado, parte.get()) >= 0;
  if (guardado != nullptr && xmlSaveClose(guardado) < 0) bien = false;
  error = bien ? 0 : (errno != 0 ? errno : EIO);
  if (::close(fd) != 0 && bien) {
    error = errno;
    bien = false;
  }
  errno = error;
  return bien;
}

// A work file for a part of the container, made so that no other import
// takes the same name; empty when none can be made.
std::string PathParte(const std::string& carpeta, const char* extension, FicherosTrabajo& trabajo) {
  std::string path;
  std::FILE* f = CreaUnico(carpeta, "temp", extension, &path);
  if (f == nullptr) return {};
  std::fclose(f);
  trabajo.paths.push_back(path);
  return path;
}

enum class Parte { kValida, kFalla };

// A part of the container saved alone, loaded back and checked against its
// schema; a refusal is shown with the caller's file name.
Parte CompruebaParte(xmlNodePtr elemento, const std::string& path_parte, const std::string& xsd,
                     const char* rotulo, const std::string& nombre) {
  if (!GuardaParte(elemento, path_parte)) {
    const int e = errno != 0 ? errno : EIO;
    FijaEstadoXML(XML_ERROR_PARSER, e, MotivoSistema(e).c_str());
    return Parte::kFalla;
  }
  Documento parte = Carga(path_parte, nombre, kMaxContenedorTCF);
  if (parte == nullptr) return Parte::kFalla;
  std::string razon;
  switch (Valida(Esquema(xsd), parte.get(), &razon)) {
    case Validez::kValido:
      return Parte::kValida;
    case Validez::kSinEsquema:
      return Parte::kFalla;
    case Validez::kNoValido:
      if (Interactivo()) MensajeBox("ERROR: %s %s%s", rotulo, nombre.c_str(), ("\nReason: " + razon).c_str());
      return Parte::kFalla;
  }
  return Parte::kFalla;
}

// The value of a hexadecimal digit; any other character gives its low four
// bits.
uint8_t Nibble(int c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return static_cast<uint8_t>(c & 0x0F);
}

// The decimal value of a text as the C library reads a leading number:
// blanks, a sign, digits; 0 without any, clipped to the int range.
int EnteroDecimal(const std::string& texto) {
  errno = 0;
  const long v = std::strtol(texto.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// One chunk's bytes: false when its size is not 1 to 256 or its text holds
// fewer than two characters per byte.
bool DecodificaTrozo(const xmlNode* priv, uint8_t (&trozo)[kMaxTrozoCIDTCF], int* n) {
  *n = EnteroDecimal(ValorAtributo(Atributo(priv, kAtributoTamano)));
  if (*n <= 0 || *n > kMaxTrozoCIDTCF) return false;
  const std::string texto = ValorAtributo(Atributo(priv, kAtributoDatos));
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  int quedan = static_cast<int>(texto.size());
  for (int i = 0; i < 2 * *n; ++i) {
    if (quedan <= 0) return false;
    int largo = quedan;
    int c = xmlGetUTF8Char(p, &largo);
    if (c < 0 || largo <= 0) {
      c = *p;
      largo = 1;
    }
    p += largo;
    quedan -= largo;
    const uint8_t v = Nibble(c);
    uint8_t& b = trozo[i / 2];
    b = (i % 2 == 0) ? static_cast<uint8_t>(v << 4) : static_cast<uint8_t>(b | v);
  }
  return true;
}

// The chunks of the access point, in document order, into the archive. The
// walk sees element children only and ends at the first that is not a
// Private element; Private elements of other types are skipped.
bool JuntaTrozos(const xmlNode* punto_acceso, std::FILE* archivo) {
  uint8_t trozo[kMaxTrozoCIDTCF];
  for (const xmlNode* h = punto_acceso->children; h != nullptr; h = h->next) {
    if (h->type != XML_ELEMENT_NODE) continue;
    if (!EsElemento(h, "Private", kNamespaceSCL)) break;
    if (ValorAtributo(Atributo(h, "type")) != kTipoTrozo) continue;
    int n = 0;
    if (!DecodificaTrozo(h, trozo, &n)) return false;
    if (std::fwrite(trozo, 1, static_cast<std::size_t>(n), archivo) != static_cast<std::size_t>(n)) return false;
  }
  return true;
}

// The TCF decompressed into a work file of its own; its path, or empty
// after the failure was told.
std::string DescomprimeTCF(const std::string& path, const std::string& carpeta) {
  std::string contenedor;
  std::unique_ptr<std::FILE, CierraFichero> salida(CreaUnico(carpeta, "temp", ".stcf", &contenedor));
  if (salida == nullptr) {
    if (Interactivo()) MensajeBox("%s", Traduce("No se puede abrir el fichero compilado"));
    return {};
  }
  // zlib is handed the descriptor of the read door: what is no regular file
  // is refused unopened, as everywhere else.
  const int fd = platform::OpenRegularForReading(path, nullptr);
  // Compressed XML is smaller than the container it gives: a file larger
  // than a container may be is refused unread, with the reason.
  struct stat datos {};
  if (fd >= 0 && ::fstat(fd, &datos) == 0 && static_cast<uint64_t>(datos.st_size) > kMaxContenedorTCF) {
    ::close(fd);
    salida.reset();
    ::unlink(contenedor.c_str());
    FijaDemasiadoGrande(path, kMaxContenedorTCF, true);
    return {};
  }
  gzFile gz = fd < 0 ? nullptr : gzdopen(fd, "rb");
  if (fd >= 0 && gz == nullptr) ::close(fd);
  // A file that is not gzip data would be read through as it is: a TCF is
  // always compressed.
  if (gz == nullptr || gzdirect(gz) != 0) {
    if (gz != nullptr) gzclose(gz);
    salida.reset();
    ::unlink(contenedor.c_str());
    if (Interactivo()) MensajeBox("Error: Failed to gzopen %s\n", path.c_str());
    return {};
  }
  std::vector<char> bloque(kBloqueGzip);
  std::size_t total = 0;
  int error = 0;
  for (;;) {
    const int n = gzread(gz, bloque.data(), static_cast<unsigned>(bloque.size()));
    if (n == 0) break;
    if (n < 0) {
      error = EILSEQ;
      break;
    }
    total += static_cast<std::size_t>(n);
    if (total > kMaxContenedorTCF) {
      error = EFBIG;
      break;
    }
    if (std::fwrite(bloque.data(), 1, static_cast<std::size_t>(n), salida.get()) != static_cast<std::size_t>(n)) {
      error = errno != 0 ? errno : EIO;
      break;
    }
  }
  // A stream that breaks off gives what came before it and then the error.
  int zerror = Z_OK;
  const char* razon = gzerror(gz, &zerror);
  const std::string razon_gz = razon != nullptr ? razon : "";
  if (error == 0 && zerror != Z_OK && zerror != Z_STREAM_END) error = EILSEQ;
  gzclose(gz);
  if (std::fclose(salida.release()) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) {
    ::unlink(contenedor.c_str());
    const std::string razon = error == EILSEQ && !razon_gz.empty() ? razon_gz : MotivoSistema(error);
    FijaEstadoXML(XML_ERROR_PARSER, error, (path + ": " + razon).c_str());
    return {};
  }
  return contenedor;
}

}  // namespace

bool ImportaCIDTCFCon(std::string& path, const std::string& destino, const std::string& tipo,
                      const std::string& modelo, const RUTAS_CID_TCF& rutas) {
  FicherosTrabajo trabajo;
  std::string path_zip;
  std::unique_ptr<std::FILE, CierraFichero> archivo(CreaUnico(rutas.carpeta, "fichTMP", ".zip", &path_zip));
  if (archivo == nullptr) return false;
  trabajo.paths.push_back(path_zip);

  const std::string nombre = path;
  const bool tcf = tipo == "TCF";
  if (tcf) {
    const std::string contenedor = DescomprimeTCF(path, rutas.carpeta);
    if (contenedor.empty()) return false;
    path = contenedor;
  }

  Documento doc = Carga(path, nombre, tcf ? kMaxContenedorTCF : kMaxCID);
  if (doc == nullptr) return false;

  xmlNodePtr punto_acceso = nullptr;
  std::string expresion;
  if (tcf) {
    const std::string fichero = "/descendant::TCF/file[@type=\"PrtCtrlConf\"";
    expresion = fichero + "]/shr:SCL/shr:IED[@type=\"" + modelo + "\"]" + "/shr:AccessPoint";
    punto_acceso = PuntoAcceso(doc.get(), (fichero + "]/shr:SCL/shr:IED").c_str(), modelo);
    xmlNodePtr scl = PrimeroDe(doc.get(), (fichero + "]/shr:SCL").c_str());
    const std::string path_cid = PathParte(rutas.carpeta, ".cid", trabajo);
    if (path_cid.empty()) return false;
    if (CompruebaParte(scl, path_cid, rutas.scl_xsd, "CID", nombre) != Parte::kValida) return false;
    xmlNodePtr dispositivo = PrimeroDe(doc.get(), "/descendant::TCF/file[@type=\"DPF\"]/device");
    const std::string path_dpf = PathParte(rutas.carpeta, ".dpf", trabajo);
    if (path_dpf.empty()) return false;
    if (CompruebaParte(dispositivo, path_dpf, rutas.dpf_xsd, "DPF", nombre) != Parte::kValida) return false;
  } else {
    expresion = "/descendant::shr:SCL/shr:IED[@type=\"" + modelo + "\"]/shr:AccessPoint";
    punto_acceso = PuntoAcceso(doc.get(), "/descendant::shr:SCL/shr:IED", modelo);
    std::string razon;
    switch (Valida(Esquema(rutas.scl_xsd), doc.get(), &razon)) {
      case Validez::kValido:
        break;
      case Validez::kSinEsquema:
        return false;
      case Validez::kNoValido:
        if (Interactivo()) MensajeBox("ERROR: %s %s", path.c_str(), ("\nReason: " + razon).c_str());
        return false;
    }
  }

  if (punto_acceso == nullptr) {
    if (Interactivo()) MensajeBox("Error al buscar en el CID/TCF: %s", expresion.c_str());
    return false;
  }
  if (!JuntaTrozos(punto_acceso, archivo.get())) return false;
  doc.reset();
  if (std::fclose(archivo.release()) != 0) return false;
  return DescomprimeConfiguracion(path_zip, destino) == 0;
}

RUTAS_CID_TCF RutasCIDTCFConfiguracion() {
  RUTAS_CID_TCF rutas;
  if (const TarsyCfg* cfg = ObtenTarsyCfg(); cfg != nullptr) {
    rutas.scl_xsd = cfg->GetSclXsd();
    rutas.dpf_xsd = cfg->GetDpfXsd();
    rutas.carpeta = cfg->GetPathTmp();
  } else {
    rutas.carpeta = DirectorioTrabajo();
  }
  return rutas;
}

bool CMeltrixXML::ImportaCIDTCF(std::string& path, const char* destino, const char* tipo, const char* modelo) {
  const bool hecho = ImportaCIDTCFCon(path, destino != nullptr ? destino : "", tipo != nullptr ? tipo : "",
                                      modelo != nullptr ? modelo : "", RutasCIDTCFConfiguracion());
  if (!hecho) Cierra();
  return hecho;
}
