// Saving a settings document: the stylesheet instruction, the DOCTYPE, the
// file itself and the presentation files a browser needs beside it.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include <system_error>

#include "core/avisos.h"
#include "core/globales.h"
#include "core/servicios_sesion.h"
#include "core/formato.h"
#include "core/solo_lectura.h"
#include "core/traductor.h"
#include "files/fileset_xml.h"
#include "files/motor_xml.h"
#include "platform/replace_destination.h"
#include "platform/system_error.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRaiz = "docvantor";
constexpr const char* kInstruccion = "xml-stylesheet";

// Folder (with its last '/', empty when there is none) and file name.
void Separa(const std::string& path, std::string& carpeta, std::string& nombre) {
  const std::size_t barra = path.rfind('/');
  if (barra == std::string::npos) {
    carpeta.clear();
    nombre = path;
  } else {
    carpeta = path.substr(0, barra + 1);
    nombre = path.substr(barra + 1);
  }
}

// A document may be saved into a folder that does not exist yet: made
// through the door's walk, the folders it made held by `hechas` until the
// document is written (removed when it is not). 0 or the reason.
int CreaCarpeta(const std::string& carpeta, platform::FolderMaking& hechas) {
  if (carpeta.empty()) return 0;
  int error = 0;
  return hechas.Make(carpeta, &error) ? 0 : error;
}

// Copies origen over destino; 0 or the system's error number. A file copied
// onto itself is left as it is.
int Copia(const std::string& origen, const std::string& destino) {
  std::error_code ec;
  if (fs::exists(destino, ec) && fs::equivalent(origen, destino, ec)) return 0;
  int error = 0;
  if (platform::CopyToRegularFile(origen, destino, &error)) return 0;
  return error != 0 ? error : EIO;
}

// End of the DOCTYPE declaration that starts at inicio: the '>' outside
// quotes and outside an internal subset; npos when it has none.
std::size_t FinDoctype(const std::string& texto, std::size_t inicio) {
  char comilla = 0;
  int corchetes = 0;
  for (std::size_t i = inicio; i < texto.size(); ++i) {
    const char c = texto[i];
    if (comilla != 0) {
      if (c == comilla) comilla = 0;
    } else if (c == '"' || c == '\'') {
      comilla = c;
    } else if (c == '[') {
      ++corchetes;
    } else if (c == ']') {
      if (corchetes > 0) --corchetes;
    } else if (c == '>' && corchetes == 0) {
      return i;
    }
  }
  return std::string::npos;
}

// Declarations of the names a tabulated-data section takes from the device
// profile (its tables' and columns' acronyms), which the DTD cannot know:
// the document carries them in its DOCTYPE, so that it is valid against the
// DTD it names. Names the DTD declares are left to it. Empty when there is
// nothing to declare, else the internal subset with its brackets.
std::string SubconjuntoInterno(xmlDocPtr doc, const std::string& path_dtd) {
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  if (raiz == nullptr) return {};
  auto es = [](xmlNodePtr n, const char* nombre) {
    return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), nombre) == 0;
  };
  std::vector<std::string> tablas, columnas;
  std::set<std::string> vistas_tablas, vistas_columnas;
  for (xmlNodePtr s = raiz->children; s != nullptr; s = s->next) {
    if (!es(s, "tabbeddatas")) continue;
    for (xmlNodePtr t = s->children; t != nullptr; t = t->next) {
      if (t->type != XML_ELEMENT_NODE) continue;
      const std::string tabla = reinterpret_cast<const char*>(t->name);
      if (vistas_tablas.insert(tabla).second) tablas.push_back(tabla);
      for (xmlNodePtr r = t->children; r != nullptr; r = r->next) {
        if (!es(r, "tabbedregister")) continue;
        for (xmlNodePtr c = r->children; c != nullptr; c = c->next) {
          if (c->type != XML_ELEMENT_NODE) continue;
          const std::string columna = reinterpret_cast<const char*>(c->name);
          if (vistas_columnas.insert(columna).second) columnas.push_back(columna);
        }
      }
    }
  }
  if (tablas.empty()) return {};
  // The DTD is the program's own file, read with no network and no entity.
  xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(path_dtd.c_str()));
  auto declarado = [dtd](const std::string& nombre) {
    return dtd != nullptr && xmlGetDtdElementDesc(dtd, reinterpret_cast<const xmlChar*>(nombre.c_str())) != nullptr;
  };
  std::string texto;
  for (const std::string& t : tablas) {
    if (declarado(t)) continue;
    // A name that is a table here and a column there takes both.
    if (vistas_columnas.count(t) != 0) {
      texto += "<!ELEMENT " + t + " ANY>\n<!ATTLIST " + t + " valhex CDATA #IMPLIED>\n";
    } else {
      texto += "<!ELEMENT " + t + " (#PCDATA | fields | tabbedregister)*>\n";
    }
  }
  for (const std::string& c : columnas) {
    if (declarado(c) || vistas_tablas.count(c) != 0) continue;
    texto += "<!ELEMENT " + c + " (#PCDATA)>\n<!ATTLIST " + c + " valhex CDATA #REQUIRED>\n";
  }
  if (dtd != nullptr) xmlFreeDtd(dtd);
  return texto.empty() ? std::string() : " [\n" + texto + "]";
}

// The saved text with the DOCTYPE naming the DTD in place of any earlier
// one, cut after the root's end tag. The prolog is walked as XML has it
// (declaration, instructions, comments, DOCTYPE), so that markup quoted in
// an instruction or a comment is never taken for the DOCTYPE or the root.
// False when there is neither a DOCTYPE nor the root's start tag to put it
// before.
bool PonDoctype(const std::string& texto, const std::string& dtd, const std::string& subconjunto,
                std::string& nuevo) {
  std::size_t i = 0;
  std::size_t doctype = std::string::npos;
  std::size_t fin = std::string::npos;
  while (i < texto.size()) {
    const char c = texto[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (texto.compare(i, 2, "<?") == 0) {
      const std::size_t j = texto.find("?>", i + 2);
      if (j == std::string::npos) return false;
      i = j + 2;
    } else if (texto.compare(i, 4, "<!--") == 0) {
      const std::size_t j = texto.find("-->", i + 4);
      if (j == std::string::npos) return false;
      i = j + 3;
    } else if (doctype == std::string::npos && texto.compare(i, 9, "<!DOCTYPE") == 0) {
      fin = FinDoctype(texto, i);
      if (fin == std::string::npos) return false;
      doctype = i;
      i = fin + 1;
    } else {
      break;
    }
  }
  const std::string cierre = std::string("</") + kRaiz + ">";
  std::size_t inicio_raiz = 0;
  if (doctype != std::string::npos) {
    nuevo = texto.substr(0, doctype) + "<!DOCTYPE " + kRaiz + " SYSTEM \"" + dtd + "\"" + subconjunto + ">";
    inicio_raiz = nuevo.size() + (i - fin - 1);
    nuevo += texto.substr(fin + 1);
  } else {
    if (texto.compare(i, 1 + std::strlen(kRaiz), std::string("<") + kRaiz) != 0) return false;
    // The line break before the root stays with the root.
    const std::size_t corte = i > 0 ? i - 1 : 0;
    nuevo = texto.substr(0, corte) + "<!DOCTYPE " + kRaiz + " SYSTEM \"" + dtd + "\"" + subconjunto + ">";
    inicio_raiz = nuevo.size() + (i - corte);
    nuevo += texto.substr(corte);
  }
  // Nothing follows the root in the tree (Guarda drops it), so its end tag
  // is the last one of the text.
  const std::size_t final_raiz = nuevo.rfind(cierre);
  if (final_raiz != std::string::npos && final_raiz >= inicio_raiz) nuevo.resize(final_raiz + cierre.size());
  return true;
}

// The stylesheet instruction before the root, made or updated.
void PonInstruccionEstilo(xmlDocPtr doc, const std::string& hoja) {
  const std::string datos = "type=\"text/xsl\" href=\"" + hoja + "\"";
  const xmlChar* contenido = reinterpret_cast<const xmlChar*>(datos.c_str());
  for (xmlNodePtr n = doc->children; n != nullptr; n = n->next) {
    if (n->name != nullptr && std::strcmp(reinterpret_cast<const char*>(n->name), kInstruccion) == 0) {
      xmlNodeSetContent(n, contenido);
      return;
    }
  }
  for (xmlNodePtr n = doc->children; n != nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), kRaiz) == 0) {
      xmlNodePtr pi = xmlNewDocPI(doc, reinterpret_cast<const xmlChar*>(kInstruccion), contenido);
      if (pi != nullptr && xmlAddPrevSibling(n, pi) == nullptr) xmlFreeNode(pi);
      return;
    }
  }
}

}  // namespace

// Writes texto through a new file of the same folder renamed over path, so
// that a failed write never leaves a cut document behind. 0 or errno.
int EscribeReemplazandoXML(const std::string& path, const std::string& texto) {
  int error = 0;
  if (!platform::ReplaceWholeFile(path, texto, &error)) {
    AnotaFalloEscrituraFichero(path, error);
    return error;
  }
  return 0;
}

bool CMeltrixXML::Guarda() {
  if (path_documento.empty()) return true;
  if (p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  std::string carpeta_doc, nombre_doc, carpeta_dtd, nombre_dtd, carpeta_hoja, nombre_hoja;
  Separa(path_documento, carpeta_doc, nombre_doc);
  Separa(PathDtdXml(), carpeta_dtd, nombre_dtd);
  Separa(PathXslXml(), carpeta_hoja, nombre_hoja);

  bool resultado = true;
  if (PathXslXml().empty()) {
    FijaEstadoXML(XML_SIN_HOJA_ESTILO, 0, "");
    resultado = false;
  } else {
    // The browser finds the stylesheet under the name the instruction gives
    // (copied once the document is saved).
    PonInstruccionEstilo(p_documento, nombre_hoja);
  }

  // A text XML cannot carry (a device's text with a control character)
  // would be written broken or dropped: nothing is written.
  if (!ArbolEsTextoXML(reinterpret_cast<const xmlNode*>(p_documento))) {
    hr_ultimo = EILSEQ;
    FijaEstadoXML(XML_ERROR_SALVAR, EILSEQ,
                  Formato(TraduceFormato(kFueraXML), path_documento.c_str()).c_str());
    return false;
  }

  // The document ends with its root: what a file carried after it (comments,
  // instructions) is not saved.
  if (xmlNodePtr raiz = xmlDocGetRootElement(p_documento); raiz != nullptr) {
    while (raiz->next != nullptr) {
      xmlNodePtr despues = raiz->next;
      xmlUnlinkNode(despues);
      xmlFreeNode(despues);
    }
  }

  xmlChar* volcado = nullptr;
  int n = 0;
  xmlDocDumpMemory(p_documento, &volcado, &n);
  std::string texto;
  if (volcado != nullptr) texto.assign(reinterpret_cast<const char*>(volcado), static_cast<std::size_t>(n));
  xmlFree(volcado);

  // The DOCTYPE goes in before the file is written: a reader never sees the
  // document without it. It names the docvantor root: a docvantor document
  // kept inside another element, which the program reads and adds records
  // to, is saved without one, as it came.
  xmlNodePtr raiz = xmlDocGetRootElement(p_documento);
  const bool otra_raiz = raiz != nullptr && std::strcmp(reinterpret_cast<const char*>(raiz->name), kRaiz) != 0;
  bool con_doctype = false;
  if (!PathDtdXml().empty() && !texto.empty()) {
    std::string nuevo;
    con_doctype = PonDoctype(texto, nombre_dtd, SubconjuntoInterno(p_documento, PathDtdXml()), nuevo);
    if (con_doctype) texto.swap(nuevo);
  }
  if (!CopiaFicherosPresentacion(path_documento, texto)) return false;

  if (PathDtdXml().empty()) {
    FijaEstadoXML(XML_SIN_DTD, 0, "");
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  Copia(PathDtdXml(), carpeta_doc + nombre_dtd);
  if (!PathXslXml().empty()) Copia(PathXslXml(), carpeta_doc + nombre_hoja);
  if (!con_doctype && !otra_raiz) return false;
  return resultado;
}

bool CMeltrixXML::CopiaFicherosPresentacion(const std::string& path, const std::string& texto) {
  if (p_documento == nullptr) return false;
  if (path_documento.empty()) return true;

  std::string carpeta, nombre, carpeta_dtd, nombre_dtd;
  Separa(path, carpeta, nombre);
  Separa(PathDtdXml(), carpeta_dtd, nombre_dtd);

  int error = texto.empty() ? ENOMEM : 0;
  platform::FolderMaking hechas;
  if (error == 0) error = CreaCarpeta(carpeta, hechas);
  if (error == 0) error = EscribeReemplazandoXML(path, texto);
  hr_ultimo = error;
  // A document that was not saved leaves its folder as it was, and makes
  // none.
  if (error != 0) {
    FijaEstadoFicheroXML(XML_ERROR_SALVAR, error, path);
    return false;
  }
  hechas.Keep();

  const std::string copias[][2] = {
      {PathDtdXml(), carpeta + "docvantor.dtd"},
      {carpeta_dtd + "apagado.bmp", carpeta + "apagado.bmp"},
      {carpeta_dtd + "encendido.bmp", carpeta + "encendido.bmp"},
      {carpeta_dtd + "vantor.bmp", carpeta + "vantor.bmp"},
      {PathXslXml(), carpeta + "docvantor.xslt"},
  };
  for (const auto& c : copias) {
    eliminaRO(c[1].c_str());
    const int e = Copia(c[0], c[1]);
    if (e != 0) ErrorVerbose(e, __FILE__, __LINE__, false);
  }
  return true;
}
