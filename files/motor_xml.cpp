#include "files/motor_xml.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/formato.h"
#include "core/globales.h"
#include "core/servicios_sesion.h"
#include "files/ajustes_xml.h"
#include "files/indice_xml.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/tipos.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/system_error.h"
#include "platform/own_files.h"

// A private copy of a file the run reads, "trabajo<six characters>.xml".
const platform::WorkFileName kCopiaTrabajo("trabajo*.xml");

std::string CopiaTrabajo(const char* origen, std::size_t max_octetos, std::string* fallido) {
  std::string ignorado;
  if (fallido == nullptr) fallido = &ignorado;
  *fallido = origen != nullptr ? origen : "";
  // Only a regular file: a FIFO or a device at the name is never waited on.
  int rechazo = EINVAL;
  const int in = origen != nullptr ? platform::OpenRegularForReading(origen, &rechazo) : -1;
  if (in < 0) {
    // The reason the doors gave: naming the file on standard error may
    // have changed errno since.
    errno = rechazo;
    return {};
  }
  std::string destino;
  int e = 0;
  const int out = platform::MakeUniqueFile(DirectorioTrabajo(), "trabajo", ".xml", &destino, &e);
  if (out < 0) {
    ::close(in);
    *fallido = DirectorioTrabajo();
    AnotaFalloEscrituraFichero(*fallido, e);
    errno = e;
    return {};
  }
  char buffer[65536];
  int error = 0;
  bool al_escribir = false;
  // A file that keeps growing while it is copied stops at the bound.
  for (std::size_t copiados = 0; copiados < max_octetos;) {
    const ssize_t n = ::read(in, buffer, std::min(sizeof buffer, max_octetos - copiados));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    for (ssize_t hecho = 0; hecho < n;) {
      const ssize_t w = ::write(out, buffer + hecho, static_cast<std::size_t>(n - hecho));
      if (w < 0) {
        if (errno == EINTR) continue;
        error = errno;
        al_escribir = true;
        break;
      }
      hecho += w;
    }
    if (error != 0) break;
    copiados += static_cast<std::size_t>(n);
  }
  if (::close(out) != 0 && error == 0) {
    error = errno;
    al_escribir = true;
  }
  ::close(in);
  if (error != 0) {
    ::unlink(destino.c_str());
    // The file that could not be written is the copy, whatever stopped it
    // (no room in the work folder, the file size limit): it is named, never
    // the input the run only reads.
    if (al_escribir) {
      *fallido = destino;
      AnotaFalloEscrituraFichero(destino, error);
    }
    errno = error;
    return {};
  }
  return destino;
}

ESTADO_XML& EstadoXML() {
  static ESTADO_XML estado;
  return estado;
}

std::vector<std::string>& AjustesSinEscritorXML() {
  static std::vector<std::string> ajustes;
  return ajustes;
}

void FijaEstadoXML(uint32_t codigo, int32_t numero, const char* texto) {
  ESTADO_XML& estado = EstadoXML();
  estado.codigo = codigo;
  estado.tipo = XML_TIPO_DETALLES;
  estado.numero = numero;
  estado.texto = texto != nullptr ? texto : "";
  estado.solo_lectura = false;
}

void FijaEstadoFicheroXML(uint32_t codigo, int32_t error, const std::string& path) {
  // A file its owner may not write is said to be read only, as the box for
  // such a file says it, whoever runs the program.
  if (codigo == XML_ERROR_SALVAR && EsFalloSoloLectura(path, error)) {
    FijaEstadoXML(codigo, error, TextoSoloLectura(path.c_str()).c_str());
    EstadoXML().solo_lectura = true;
    return;
  }
  FijaEstadoXML(codigo, error, (path + ": " + MotivoFalloEscritura(error, path)).c_str());
}

// OpcionesParserXML is defined with the print page's transform
// (files/transformacion/), whose program reads documents the same way.

CMeltrixXML::CMeltrixXML() {
  EstadoXML() = ESTADO_XML{};
  AjustesSinEscritorXML().clear();
}

CMeltrixXML::~CMeltrixXML() { Libera(); }

void CMeltrixXML::Libera() {
  OlvidaIndice();
  p_raiz = nullptr;
  if (p_documento != nullptr) xmlFreeDoc(p_documento);
  p_documento = nullptr;
}

void CMeltrixXML::Cierra() {
  path_documento.clear();
  Libera();
}

bool CMeltrixXML::Abre(LOGICAL_DEVICE* device, void* /*contexto*/, const char* path, int32_t modo, bool fileset) {
  EstadoXML().codigo = XML_OK;
  Cierra();

  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) {
    hr_ultimo = static_cast<int32_t>(0x8007000Eu);  // out of memory
    MensajeFicheroLinea(__FILE__, __LINE__, "Falla CreateInstance, HRESULT=%x", static_cast<unsigned>(hr_ultimo));
    return false;
  }
  hr_ultimo = 0;
  path_documento = path != nullptr ? path : "";
  p_LD = device;

  if (PathDtdXml().empty()) {
    xmlFreeParserCtxt(ctxt);
    EstadoXML().codigo = XML_SIN_DTD;
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }

  std::string fichero;
  std::string copia;
  const TarsyCfg* cfg = ObtenTarsyCfg();
  switch (modo) {
    case XML_MODO_PLANTILLA:
      if (cfg != nullptr) fichero = fileset ? cfg->GetDocSet() : cfg->GetDocXml();
      break;
    case XML_MODO_FICHERO:
      fichero = path_documento;
      break;
    case XML_MODO_COPIA_TRABAJO: {
      // A copy of its own each time: a failed copy must never leave an
      // earlier file's content to be loaded in its place.
      std::string fallido;
      copia = CopiaTrabajo(path_documento.c_str(), SIZE_MAX, &fallido);
      if (copia.empty()) {
        const int e = errno;
        xmlFreeParserCtxt(ctxt);
        ErrorVerbose(e, __FILE__, __LINE__, false);
        // The file that could not be read or written, with the reason: the
        // work copy when it could not be written, never the input then.
        FijaEstadoFicheroXML(XML_ERROR_PARSER, e, fallido);
        path_documento.clear();
        return false;
      }
      fichero = copia;
      break;
    }
    default:
      break;
  }

  xmlDocPtr doc = nullptr;
  xmlResetLastError();
  // Options set before the file is opened too: its I/O failures are then
  // only recorded, never printed.
  xmlCtxtUseOptions(ctxt, OpcionesParserXML());
  int error_apertura = 0;
  if (!fichero.empty()) doc = LeeDocumentoXML(ctxt, fichero, OpcionesParserXML(), &error_apertura);
  if (!copia.empty()) ::unlink(copia.c_str());
  xmlNodePtr raiz = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
  if (raiz == nullptr) {
    const xmlError* error = xmlCtxtGetLastError(ctxt);
    // Some I/O failures are kept only in the thread's record.
    if (error == nullptr || error->code == 0) error = xmlGetLastError();
    std::string razon;
    int numero = XML_ERR_DOCUMENT_EMPTY;
    if (error_apertura != 0) {
      numero = error_apertura;
      razon = fichero + ": " + MotivoFalloEscritura(error_apertura);
    } else if (error != nullptr && error->code != 0) {
      numero = error->code;
      if (error->message != nullptr) razon = error->message;
    } else if (fichero.empty()) {
      numero = XML_IO_LOAD_ERROR;
      razon = "no file to load";
    }
    while (!razon.empty() && (razon.back() == '\n' || razon.back() == '\r' || razon.back() == ' ')) razon.pop_back();
    FijaEstadoXML(XML_ERROR_PARSER, numero, razon.c_str());
    if (doc != nullptr) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    path_documento.clear();
    return false;
  }
  xmlFreeParserCtxt(ctxt);
  p_documento = doc;
  p_raiz = raiz;
  abierto = true;
  return true;
}

void* BuscaElementoLD(const LOGICAL_DEVICE* p_LD, const char* path, int32_t* tipo) {
  *tipo = -1;
  if (p_LD == nullptr || p_LD->p_grp_ajs == nullptr || path == nullptr) return nullptr;
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  // As the tree's own search answers (the root group, else the first setting
  // depth first), through the root list's index of acronyms: an export asks
  // for every setting several times.
  if (IgualCampo(raiz->acro_agr_ajs, path)) {
    *tipo = D_GRUPO_AJUSTES;
    return raiz;
  }
  if (NODO_AJUSTE* p = BuscaAjusteEnLista(path, raiz)) {
    *tipo = D_AJUSTE;
    return p;
  }
  // A device whose list of acronyms is not built yet, or a name the list
  // lacks: the tree's own search has the last word.
  int32_t stat = -1;
  void* p = BuscaElementoAjustes(path, raiz, &stat);
  if (p != nullptr) *tipo = stat;
  return p;
}

namespace {

void* BuscaEnLD(const LOGICAL_DEVICE* p_LD, const char* path, int32_t* tipo) {
  void* p = BuscaElementoLD(p_LD, path, tipo);
  ASERCION_TEXTO(p != nullptr || *tipo == -1, "p_result != NULL");
  return p;
}

int32_t TipoXML(int32_t tipo_aj) {
  switch (tipo_aj) {
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET:
    case DINT32:
    case DDWORDENUM_CON_UNIDBIT:
      return 44;
    case DFLOAT:
    case DFLOAT_CON_FAC:
    case DFACTOR_DE_FLOAT:
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DFLOAT_CON_FAC_RG_FIX:
      return 3;
    default:
      return tipo_aj;
  }
}

}  // namespace

int32_t TipoXMLDeAjuste(int32_t tipo_aj) { return TipoXML(tipo_aj); }

bool CMeltrixXML::DameTipoAjusteLD(const char* path, int32_t* tipo_xml) const {
  int32_t tipo;
  void* p = BuscaEnLD(p_LD, path, &tipo);
  if (p == nullptr || tipo != D_AJUSTE) return false;
  *tipo_xml = TipoXML(static_cast<NODO_AJUSTE*>(p)->tipo_aj);
  return true;
}

bool CMeltrixXML::DameTextoAjusteLD(const char* path, std::string& texto) const {
  int32_t tipo;
  void* p = BuscaEnLD(p_LD, path, &tipo);
  if (p == nullptr) return false;
  if (tipo == D_AJUSTE) {
    texto = static_cast<NODO_AJUSTE*>(p)->texto;
    return true;
  }
  if (tipo == D_GRUPO_AJUSTES) {
    texto = static_cast<GRUPO_AJUSTES*>(p)->texto_agr;
    return true;
  }
  ASERCION_TEXTO(false, "FALSE");
  return false;
}

bool CMeltrixXML::DameDatosAjusteLD(const char* path, std::string& acro, int32_t* orden) const {
  int32_t tipo;
  void* p = BuscaEnLD(p_LD, path, &tipo);
  if (p == nullptr) return false;
  const GRUPO_AJUSTES* grupo;
  if (tipo == D_AJUSTE) {
    grupo = static_cast<NODO_AJUSTE*>(p)->p_grp_aju;
  } else if (tipo == D_GRUPO_AJUSTES) {
    grupo = static_cast<GRUPO_AJUSTES*>(p)->p_padre;
  } else {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  acro.clear();
  if (grupo != nullptr) {
    acro = grupo->acro_agr_ajs;
    *orden = grupo->orden;
  }
  return true;
}

namespace {

void SinMensajes(void*, xmlErrorPtr) {}

// The first of a validation's errors, as "line N: message", for the line
// that refuses the document; the others are not printed either.
void PrimerErrorEsquema(void* datos, xmlErrorPtr error) {
  auto* texto = static_cast<std::string*>(datos);
  if (!texto->empty() || error == nullptr || error->message == nullptr) return;
  std::string mensaje = error->message;
  while (!mensaje.empty() && (mensaje.back() == '\n' || mensaje.back() == '\r')) mensaje.pop_back();
  *texto = error->line > 0 ? Formato("line %d: %s", error->line, mensaje.c_str()) : mensaje;
}

// Elements of the document whose qualified name is nombre, in document order;
// the walk goes over the nodes the parser made, no more.
std::vector<xmlNodePtr> ElementosPorNombre(xmlNodePtr raiz, const char* nombre) {
  std::vector<xmlNodePtr> hallados;
  for (xmlNodePtr n = raiz; n != nullptr;) {
    if (n->type == XML_ELEMENT_NODE && (n->ns == nullptr || n->ns->prefix == nullptr) &&
        xmlStrEqual(n->name, BAD_CAST nombre)) {
      hallados.push_back(n);
    }
    if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
      n = n->children;
      continue;
    }
    while (n != nullptr && n != raiz && n->next == nullptr) n = n->parent;
    if (n == nullptr || n == raiz) break;
    n = n->next;
  }
  return hallados;
}

}  // namespace

std::string TextoNodoXML(const xmlNode* nodo) {
  xmlChar* c = xmlNodeGetContent(nodo);
  std::string texto = c != nullptr ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return texto;
}

int CompruebaModeloFicheroXML(const char* xsd, const char* path, const char* modelo) {
  if (xsd == nullptr || *xsd == '\0' || path == nullptr) return 0;
  // The record says why only this check refused the document.
  FijaEstadoXML(XML_OK, 0, "");
  // The schema is read like any document, so that its failures are only
  // answered, never printed. One that cannot be read (or a schema it
  // includes) is named with the reason, never taken for the file's fault.
  int error_esquema = 0;
  xmlDocPtr doc_esquema = LeeDocumentoXML(nullptr, xsd, OpcionesParserXML(), &error_esquema);
  if (doc_esquema == nullptr) {
    if (error_esquema != 0) FijaEstadoFicheroXML(XML_ERROR_PARSER, error_esquema, xsd);
    return 0;
  }
  xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewDocParserCtxt(doc_esquema);
  if (pctxt == nullptr) {
    xmlFreeDoc(doc_esquema);
    return 0;
  }
  xmlSchemaSetParserStructuredErrors(pctxt, SinMensajes, nullptr);
  OlvidaLecturaRechazadaXML();
  xmlSchemaPtr esquema = xmlSchemaParse(pctxt);
  xmlSchemaFreeParserCtxt(pctxt);
  if (esquema == nullptr) {
    std::string incluido;
    if (LecturaRechazadaXML(&incluido, &error_esquema)) FijaEstadoFicheroXML(XML_ERROR_PARSER, error_esquema, incluido);
    xmlFreeDoc(doc_esquema);
    return 0;
  }

  int resultado = 0;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  xmlDocPtr doc = nullptr;
  int error_apertura = 0;
  if (ctxt != nullptr) {
    xmlResetLastError();
    xmlCtxtUseOptions(ctxt, OpcionesParserXML());
    doc = LeeDocumentoXML(ctxt, path, OpcionesParserXML(), &error_apertura);
  }
  xmlNodePtr raiz = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
  if (raiz == nullptr && error_apertura != 0) {
    FijaEstadoFicheroXML(XML_ERROR_PARSER, error_apertura, path);
  } else if (raiz == nullptr) {
    const xmlError* error = ctxt != nullptr ? xmlCtxtGetLastError(ctxt) : nullptr;
    if (error == nullptr || error->code == 0) error = xmlGetLastError();
    std::string razon = error != nullptr && error->message != nullptr ? error->message : "";
    while (!razon.empty() && (razon.back() == '\n' || razon.back() == '\r')) razon.pop_back();
    FijaEstadoXML(XML_ERROR_PARSER, error != nullptr && error->code != 0 ? error->code : XML_ERR_DOCUMENT_EMPTY,
                  razon.c_str());
  } else {
    xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(esquema);
    if (vctxt == nullptr) {
      resultado = 0;
    } else {
      std::string primer_error;
      xmlSchemaSetValidStructuredErrors(vctxt, PrimerErrorEsquema, &primer_error);
      const int valido = xmlSchemaValidateDoc(vctxt, doc);
      xmlSchemaFreeValidCtxt(vctxt);
      if (valido != 0) {
        FijaEstadoXML(XML_ERROR_PARSER, valido, primer_error.c_str());
        resultado = 3;
      } else if (modelo == nullptr || *modelo == '\0') {
        resultado = 1;
      } else {
        const std::vector<xmlNodePtr> modelos = ElementosPorNombre(raiz, "model");
        if (modelos.size() == 1) {
          const std::string texto = TextoNodoXML(modelos[0]);
          if (!texto.empty() && texto != modelo) resultado = 2;
        }
        if (resultado == 0) resultado = ElementosPorNombre(raiz, "fileSetVANTOR").size() == 1 ? 1 : 3;
      }
    }
  }
  if (doc != nullptr) xmlFreeDoc(doc);
  if (ctxt != nullptr) xmlFreeParserCtxt(ctxt);
  xmlSchemaFree(esquema);
  xmlFreeDoc(doc_esquema);
  return resultado;
}

int CMeltrixXML::LeeModeloFileSet(const char* path, const char* modelo) {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const CLineaComandos* linea = LineaComandosPrograma();
  if (modelo == nullptr && linea != nullptr) modelo = linea->GetModelo();
  return CompruebaModeloFicheroXML(cfg != nullptr ? cfg->GetFilesetXsd() : nullptr, path, modelo);
}

bool TextoOperacionXML(int32_t memoria, int32_t /*no_usado*/, std::string& texto) {
  texto = memoria != 0 ? "soy la memoria_CAMBIADO" : "soy la operacion_CAMBIADO";
  return true;
}

int VersionModeloQMA(const char* modelo) {
  if (modelo == nullptr) return 0;
  const std::string codigo = modelo;
  const std::size_t p = codigo.find("QMA");
  if (p == std::string::npos || p > 1) return 0;
  auto en = [&](std::size_t i) { return i < codigo.size() ? codigo[i] : '\0'; };
  char version;
  if (codigo.size() > 12 && en(p + 10) == '1') {
    version = en(p + 11);
  } else {
    const bool parentesis = codigo.find('(') != std::string::npos;
    const std::size_t marca = parentesis ? p + 6 : p + 7;
    if (en(marca) != '1') return 0;
    version = en(marca + 1);
  }
  if (version == '0' || version == '1') return 11;
  if (version == '2') return 12;
  return 0;
}
