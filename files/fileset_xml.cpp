#include "files/fileset_xml.h"

#include <libxml/chvalid.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "files/ajustes_xml.h"
#include "files/espacio_fileset.h"
#include "files/indice_xml.h"
#include "files/intercambio_cid.h"
#include "files/lectura_fileset.h"
#include "files/valores_importados.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/recursos.h"
#include "model/texto_info_ajuste.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/ini_file.h"
#include "platform/replace_destination.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGris = "GREY";
constexpr const char* kSinSenial = "00007fff";  // universal number 32767
constexpr int32_t kNumeroSinSenial = 0x7FFF;
constexpr const char* kMultiSenial = "CONVERTMULTISIGUID";
// The lists of a multi-signal group are built in a buffer of 256 bytes.
constexpr std::size_t kMaxTextoLista = 255;
constexpr int32_t kModoAjustes = 0;
constexpr int32_t kModoDTS = 4;

// Why a value is left out of the file; %s names it.
constexpr const char* kFueraComprobacion = TEXTO_ENTORNO("%s: la comprobación del fichero no admite su valor");
constexpr const char* kFueraLista = TEXTO_ENTORNO("%s: la lista pasa de 255 caracteres");

const xmlChar* X(const char* texto) { return reinterpret_cast<const xmlChar*>(texto); }

// Frees an element that never made it into a document's tree.
struct LiberaNodo {
  void operator()(xmlNodePtr n) const { xmlFreeNode(n); }
};
using NodoSuelto = std::unique_ptr<xmlNode, LiberaNodo>;

struct LiberaDocumento {
  void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};

std::string Atributo(xmlNodePtr n, const char* nombre) {
  xmlChar* v = xmlGetProp(n, X(nombre));
  std::string texto = v != nullptr ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return texto;
}

xmlNodePtr PrimerHijoElemento(xmlNodePtr n) {
  for (xmlNodePtr h = n->children; h != nullptr; h = h->next)
    if (h->type == XML_ELEMENT_NODE) return h;
  return nullptr;
}

xmlNodePtr UltimoHijoElemento(xmlNodePtr n) {
  for (xmlNodePtr h = n->last; h != nullptr; h = h->prev)
    if (h->type == XML_ELEMENT_NODE) return h;
  return nullptr;
}

// Calls f on every element of the subtree, in document order.
template <class F>
void ParaCadaElemento(xmlNodePtr raiz, F&& f) {
  for (xmlNodePtr n = raiz; n != nullptr;) {
    if (n->type == XML_ELEMENT_NODE) f(n);
    if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
      n = n->children;
      continue;
    }
    while (n != nullptr && n != raiz && n->next == nullptr) n = n->parent;
    if (n == nullptr || n == raiz) break;
    n = n->next;
  }
}

// A node copied from another document declares the settings namespace on
// itself; inside "vantor_Settings" the section's own declaration serves, so
// its elements take it and the copy's declarations of that namespace go,
// unless an attribute still needs one for its prefix.
void UnificaEspacio(xmlNodePtr copia, xmlNsPtr ns) {
  if (ns == nullptr) return;
  std::vector<xmlNsPtr> usadas;
  ParaCadaElemento(copia, [&](xmlNodePtr n) {
    if (EnEspacioAjustesFileSet(n)) n->ns = ns;
    for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next)
      if (a->ns != nullptr) usadas.push_back(a->ns);
  });
  ParaCadaElemento(copia, [&](xmlNodePtr n) {
    for (xmlNsPtr* d = &n->nsDef; *d != nullptr;) {
      xmlNsPtr decl = *d;
      const bool usada = std::find(usadas.begin(), usadas.end(), decl) != usadas.end();
      if (!usada && decl->href != nullptr && xmlStrEqual(decl->href, ns->href)) {
        *d = decl->next;
        decl->next = nullptr;
        xmlFreeNs(decl);
      } else {
        d = &decl->next;
      }
    }
  });
}

// Every "setting" of the settings namespace at any depth below raiz, by its
// intId, the first in document order kept: a file that repeats an intId is
// read by its first setting, as a search would find it.
void IndexaAjustes(xmlNodePtr raiz, std::unordered_map<std::string, xmlNodePtr>& indice) {
  ParaCadaElemento(raiz, [&](xmlNodePtr n) {
    if (n != raiz && EsElementoXML(n, "setting") && EnEspacioAjustesFileSet(n)) indice.emplace(Atributo(n, "intId"), n);
  });
}

bool ComandoEs(const char* comando) {
  const CLineaComandos* linea = LineaComandosPrograma();
  return linea != nullptr && linea->GetComando() != nullptr && std::strcmp(linea->GetComando(), comando) == 0;
}

void Estado(int posicion, int total) { TextoEstado(posicion, total, ""); }

// Writes the fileSet form of the device's settings into an open document;
// one object per export, holding what the export remembers between entries.
class EscritorFileSet {
 public:
  // With tablas_que_hay a setting with tables is written with the tables
  // its PC copy holds, never left out for the one it lacks.
  explicit EscritorFileSet(CMeltrixXML& doc, bool tablas_que_hay = false)
      : doc_(doc), ld_(doc.p_LD), con_desc_(ComandoEs("GETFILESETWITHDESC")), tablas_que_hay_(tablas_que_hay) {}

  // The model header, the working mode, the entry count and the settings the
  // document already holds.
  void Empieza() {
    doc_.EscribeModelo();
    doc_.modofuncionamiento = kModoAjustes;
    Estado(-1, NumEntradas());
    xmlNodePtr raiz = xmlDocGetRootElement(doc_.p_documento);
    if (raiz != nullptr && EsElementoXML(raiz, "fileSetVANTOR")) {
      for (xmlNodePtr n = raiz->children; n != nullptr && seccion_ == nullptr; n = n->next)
        if (EsElementoXML(n, "vantor_Settings")) seccion_ = n;
    }
    if (seccion_ != nullptr) ns_ = xmlSearchNsByHref(doc_.p_documento, seccion_, X(kEspacioAjustesFileSet));
    if (raiz != nullptr) IndexaAjustes(raiz, indice_);
  }

  int32_t NumEntradas() const { return ld_ != nullptr && ld_->p_fileset != nullptr ? std::max(ld_->n_fileset, 0) : 0; }
  const ENTRADA_FILESET& Entrada(int32_t i) const { return ld_->p_fileset[i]; }
  std::string Codigo(int32_t i) const { return Campo(Entrada(i).codigo); }
  bool CambiaCodigo(int32_t i) const { return i == 0 || Codigo(i - 1) != Codigo(i); }

  // An entry written from the device's PC copy.
  void DesdeEquipo(int32_t i) {
    Estado(i, -1);
    NODO_AJUSTE* a = Ajuste(i);
    if (a == nullptr) return;
    if (grupo_abierto_ && CambiaCodigo(i)) CierraGrupo();
    // A multi-signal list is written whole or not at all: each of its
    // settings has a place in it, selected or not, and a list with one left
    // out would give the signals after it to the wrong settings.
    if (Campo(Entrada(i).conversion) == kMultiSenial) {
      AnadeAGrupo(i, a);
      return;
    }
    if (!a->seleccionado) return;
    if (!EscribeAjusteConvertido(a, NuevoAjuste(), Codigo(i), i)) error = true;
  }

  // An entry the given settings file holds: its setting copied as it is,
  // with the descriptive texts when they are asked for.
  void DesdeFichero(int32_t i, xmlNodePtr hallado) {
    if (grupo_abierto_ && CambiaCodigo(i)) CierraGrupo();
    // The entries of a multi-signal group share their intId and find the
    // same setting: it goes in once, as it stands. Taking the last child of
    // each further copy would add its closing white space again, and the
    // file would grow each time it went round.
    if (indice_.count(Codigo(i)) != 0) return;
    if (con_desc_) DescribeHallado(Ajuste(i), hallado);
    xmlNodePtr copia = xmlDocCopyNode(hallado, doc_.p_documento, 1);
    if (copia == nullptr) {
      error = true;
      return;
    }
    UnificaEspacio(copia, ns_);
    Inserta(Codigo(i), NodoSuelto(copia));
  }

  // A multi-signal group still open after the last entry.
  void Termina() {
    if (grupo_abierto_) CierraGrupo();
  }

  // Closing white space inside the root's last element.
  void CierraRaiz() {
    xmlNodePtr raiz = xmlDocGetRootElement(doc_.p_documento);
    if (raiz == nullptr) return;
    if (xmlNodePtr ultimo = UltimoHijoElemento(raiz)) xmlAddChild(ultimo, xmlNewDocText(doc_.p_documento, X("\n\t")));
  }

  bool error = false;

 private:
  NODO_AJUSTE* Ajuste(int32_t i) const {
    int32_t tipo = -1;
    void* p = BuscaElementoLD(ld_, Campo(Entrada(i).acro_ajuste).c_str(), &tipo);
    return tipo == D_AJUSTE ? static_cast<NODO_AJUSTE*>(p) : nullptr;
  }

  NodoSuelto NuevoAjuste() {
    xmlNodePtr n = xmlNewDocNode(doc_.p_documento, ns_, X("setting"), nullptr);
    // A template whose section is not in the settings namespace: the
    // setting declares it itself.
    if (n != nullptr && ns_ == nullptr) xmlSetNs(n, xmlNewNs(n, X(kEspacioAjustesFileSet), nullptr));
    return NodoSuelto(n);
  }

  // The value text of the entry: the PC copy's display text (enumerations
  // as numbers) through the entry's conversion; false when the copy holds
  // no value for the table.
  bool TextoValor(NODO_AJUSTE* a, int32_t tabla, int32_t i, std::string& texto) const {
    return TextoValorFileSet(ld_, a, tabla, i, texto);
  }

  void AnadeAGrupo(int32_t i, NODO_AJUSTE* a) {
    grupo_abierto_ = true;
    if (CambiaCodigo(i)) {
      lista_.clear();
      primera_parte_ = true;
      lista_larga_ = false;
      grupo_elegido_ = false;
    }
    grupo_elegido_ = grupo_elegido_ || a->seleccionado;
    codigo_grupo_ = Codigo(i);
    ajuste_grupo_ = a;
    std::string texto;
    if (!a->tiene_tablas) {
      tabla_grupo_ = -1;
      if (!DameTextoValorAjuste(texto, a, false, LOCAL, -1)) {
        AnadeParte(kGris);
      } else {
        std::string convertido = texto;
        if (ConvierteValorATextoCID(ld_, convertido, texto.c_str(), i)) AnadeParte(convertido);
      }
      return;
    }
    const int32_t n = std::min<int32_t>(ld_->n_tablas, 32);
    tabla_grupo_ = n - 1;
    for (int32_t t = 0; t < n; ++t) {
      if (!DameTextoValorAjuste(texto, a, false, LOCAL, t)) continue;
      std::string convertido = texto;
      if (ConvierteValorATextoCID(ld_, convertido, texto.c_str(), i)) AnadeParte(convertido);
    }
  }

  void AnadeParte(const std::string& parte) {
    if (primera_parte_) {
      lista_ = parte;
      primera_parte_ = false;
    } else {
      lista_ += "," + parte;
    }
    if (lista_.size() > kMaxTextoLista) lista_larga_ = true;
  }

  // A group none of whose settings is selected is not written. A list that
  // outgrew its buffer is not written cut: a cut acronym would name another
  // signal, or none. The export then answers false.
  void CierraGrupo() {
    grupo_abierto_ = false;
    if (!grupo_elegido_) return;
    if (lista_larga_) {
      TrazaPrintf("fileSet: lista de %s de %zu caracteres, no se escribe", codigo_grupo_.c_str(), lista_.size());
      DejaFuera(nullptr, codigo_grupo_, -1, kFueraLista);
      return;
    }
    if (!EscribeAjusteFileSet(codigo_grupo_, lista_, NuevoAjuste(), tabla_grupo_, ajuste_grupo_, true)) error = true;
  }

  bool EscribeAjusteConvertido(NODO_AJUSTE* a, NodoSuelto ajuste, const std::string& codigo, int32_t i) {
    std::string texto;
    if (!a->tiene_tablas) {
      if (!TextoValor(a, -1, i, texto)) return true;
      if (!Admitido(a, codigo, -1, i, texto)) return false;
      return EscribeAjusteFileSet(codigo, texto, std::move(ajuste), -1, a, false);
    }
    // Written only when every table holds a value, or with the tables that
    // hold one when the writer is told so; the closing white space after the
    // last table written. Every table that holds a value is looked at, so
    // that each value the file cannot carry is named.
    const int32_t n = std::min<int32_t>(ld_->n_tablas, 32);
    std::vector<std::string> textos(static_cast<std::size_t>(std::max(n, 0)));
    std::vector<bool> con_valor(textos.size(), false);
    int32_t ultima = -1;
    bool bien = true;
    for (int32_t t = 0; t < n; ++t) {
      const std::size_t k = static_cast<std::size_t>(t);
      con_valor[k] = TextoValor(a, t, i, textos[k]);
      if (!con_valor[k]) continue;
      ultima = t;
      if (!Admitido(a, codigo, t, i, textos[k])) bien = false;
    }
    if (!bien) return false;
    const bool falta = std::find(con_valor.begin(), con_valor.end(), false) != con_valor.end();
    if ((falta && !tablas_que_hay_) || (n > 0 && ultima < 0)) return true;
    for (int32_t t = 0; t <= ultima; ++t) {
      const std::size_t k = static_cast<std::size_t>(t);
      if (!con_valor[k]) continue;
      if (!CreaNodoAjusteFileSet(codigo, textos[k], ajuste.get(), t, ultima + 1, a)) return false;
    }
    return Inserta(codigo, std::move(ajuste));
  }

  // Whether the file can carry the value text: characters XML admits, and
  // a value the file check, reading it back, does not refuse. A file is
  // written to be read again; one the program itself would refuse is not.
  bool Admitido(NODO_AJUSTE* a, const std::string& codigo, int32_t tabla, int32_t i, const std::string& texto) {
    if (!EsTextoXML(texto)) {
      DejaFuera(a, codigo, tabla, kFueraXML);
      return false;
    }
    std::vector<uint8_t> valor(static_cast<std::size_t>(std::max<int32_t>(Dame_tam_dato_COM(a), 1)), 0);
    bool rechazado = false;
    LeeTextoValorFileSet(ld_, a->acro_aju, TipoXMLDeAjuste(a->tipo_aj), valor.data(), texto.c_str(), tabla, i,
                         nullptr, &rechazado);
    if (rechazado) DejaFuera(a, codigo, tabla, kFueraComprobacion);
    return !rechazado;
  }

  // A value the file cannot carry: the export fails, naming it.
  void DejaFuera(NODO_AJUSTE* a, const std::string& codigo, int32_t tabla, const char* motivo) {
    error = true;
    const std::string acronimo = a != nullptr ? Campo(a->acro_aju) : std::string();
    std::string nombre;
    if (acronimo.empty()) {
      nombre = "intId " + codigo;
    } else if (tabla >= 0) {
      nombre = Formato(TraduceFormato("%s, tabla %d (intId %s)"), acronimo.c_str(), tabla + 1, codigo.c_str());
    } else {
      nombre = Formato("%s (intId %s)", acronimo.c_str(), codigo.c_str());
    }
    const std::string linea = Formato(TraduceFormato(motivo), nombre.c_str());
    std::vector<std::string>& fuera = AjustesSinEscritorXML();
    if (std::find(fuera.begin(), fuera.end(), linea) == fuera.end()) fuera.push_back(linea);
  }

  bool EscribeAjusteFileSet(const std::string& codigo, const std::string& texto, NodoSuelto ajuste, int32_t tabla,
                            NODO_AJUSTE* a, bool gris) {
    std::string valor = texto;
    if (gris && !SustituyeGrey(texto, valor)) return true;
    if (!CreaNodoAjusteFileSet(codigo, valor, ajuste.get(), tabla, 0, a)) return false;
    return Inserta(codigo, std::move(ajuste));
  }

  bool CreaNodoAjusteFileSet(const std::string& codigo, const std::string& texto, xmlNodePtr ajuste, int32_t tabla,
                             int32_t n_tablas, NODO_AJUSTE* a) {
    if (doc_.p_documento == nullptr || ajuste == nullptr) {
      EstadoXML().codigo = XML_NO_ABIERTO;
      return false;
    }
    // Such a value would leave a file no parser reads: its setting is not
    // written, and the export answers false.
    if (!EsTextoXML(texto)) {
      TrazaPrintf("fileSet: el valor de %s lleva caracteres que XML no admite, no se escribe", codigo.c_str());
      DejaFuera(nullptr, codigo, -1, kFueraXML);
      return false;
    }
    xmlSetProp(ajuste, X("intId"), X(codigo.c_str()));
    if (con_desc_) DescribeAjuste(a, ajuste);
    xmlAddChild(ajuste, xmlNewDocText(doc_.p_documento, X("\n\t\t\t")));
    xmlNodePtr valor = xmlNewDocNode(doc_.p_documento, ajuste->ns, X("value"), nullptr);
    if (tabla >= 0) xmlSetProp(valor, X("sGrp"), X(std::to_string(tabla + 1).c_str()));
    if (con_desc_) DescribeValor(valor, texto, a, tabla < 0 ? 0 : tabla);
    if (!texto.empty()) xmlAddChild(valor, xmlNewDocText(doc_.p_documento, X(texto.c_str())));
    xmlAddChild(ajuste, valor);
    if (tabla == -1 || tabla + 1 == n_tablas) xmlAddChild(ajuste, xmlNewDocText(doc_.p_documento, X("\n\t\t")));
    return true;
  }

  // Puts a setting into the section; a setting of that intId already there
  // takes the new one's last child instead.
  bool Inserta(const std::string& codigo, NodoSuelto ajuste) {
    if (doc_.p_documento == nullptr) {
      EstadoXML().codigo = XML_NO_ABIERTO;
      return false;
    }
    if (doc_.modofuncionamiento == kModoDTS) ASERCION_TEXTO(false, "modofuncionamiento != MODODTS");
    if (doc_.modofuncionamiento != kModoAjustes || seccion_ == nullptr) return true;
    const auto hallado = indice_.find(codigo);
    if (hallado != indice_.end()) {
      if (xmlNodePtr ultimo = ajuste->last) {
        xmlUnlinkNode(ultimo);
        if (xmlAddChild(hallado->second, ultimo) == nullptr) xmlFreeNode(ultimo);
      }
      return true;
    }
    xmlAddChild(seccion_, xmlNewDocText(doc_.p_documento, X("\n\t\t")));
    xmlNodePtr nodo = ajuste.release();
    xmlAddChild(seccion_, nodo);
    indice_.emplace(codigo, nodo);
    return true;
  }

  void DescribeAjuste(NODO_AJUSTE* a, xmlNodePtr ajuste) {
    if (a == nullptr) return;
    xmlSetProp(ajuste, X("desc"), X(DamePathAjuste(a).c_str()));
    xmlSetProp(ajuste, X("info"), X(TextoInfoAjuste(a, 0, true).c_str()));
    xmlSetProp(ajuste, X("units"), X(TextoInfoAdicionalAjuste(a).c_str()));
  }

  // A list of signals gets their names; any other value the option text of
  // the setting's PC value in that table, when it has options.
  void DescribeValor(xmlNodePtr valor, const std::string& texto, NODO_AJUSTE* a, int32_t tabla) {
    std::vector<std::string> partes;
    TrocearCadena(partes, texto.c_str(), ",");
    if (partes.size() > 1) {
      std::string nombres;
      for (const std::string& p : partes) {
        const REC_SEN* s = BuscaSenialPorAcronimo(ld_, p.c_str());
        if (s != nullptr && s->num_sen_univ != kNumeroSinSenial)
          nombres += DameTextoSenialUniv(ld_, s->num_sen_univ, true) + ",";
      }
      if (!nombres.empty()) xmlSetProp(valor, X("desc"), X(nombres.c_str()));
      return;
    }
    if (a == nullptr) return;
    // A table the device does not have has no PC value to name.
    if (a->tiene_tablas && (tabla < 0 || tabla >= std::min<int32_t>(ld_->n_tablas, 32))) return;
    std::string opcion;
    if (DameTextoValorEnumAjuste(opcion, a, tabla) && !opcion.empty()) xmlSetProp(valor, X("desc"), X(opcion.c_str()));
  }

  void DescribeHallado(NODO_AJUSTE* a, xmlNodePtr hallado) {
    DescribeAjuste(a, hallado);
    xmlNodePtr primero = PrimerHijoElemento(hallado);
    if (primero == nullptr) return;
    std::vector<std::string> partes;
    TrocearCadena(partes, TextoNodoXML(primero).c_str(), ",");
    if (partes.size() > 1) {
      DescribeValor(primero, TextoNodoXML(primero), a, 0);
      return;
    }
    int32_t posicion = 0;
    for (xmlNodePtr h = hallado->children; h != nullptr; h = h->next) {
      if (h->type != XML_ELEMENT_NODE) continue;
      if (EsElementoXML(h, "value")) DescribeValor(h, TextoNodoXML(h), a, posicion);
      ++posicion;
    }
  }

  CMeltrixXML& doc_;
  LOGICAL_DEVICE* ld_;
  const bool con_desc_;
  const bool tablas_que_hay_;
  xmlNodePtr seccion_ = nullptr;
  xmlNsPtr ns_ = nullptr;
  std::unordered_map<std::string, xmlNodePtr> indice_;
  bool grupo_abierto_ = false;
  bool primera_parte_ = true;
  bool lista_larga_ = false;
  bool grupo_elegido_ = false;
  std::string lista_;
  std::string codigo_grupo_;
  NODO_AJUSTE* ajuste_grupo_ = nullptr;
  int32_t tabla_grupo_ = -1;
};

// Where the document is saved: where the batch command names, else on its
// own path.
std::string DestinoFileSet(const CMeltrixXML& doc, bool tambien_con_desc) {
  const CLineaComandos* linea = LineaComandosPrograma();
  if ((ComandoEs("GETFILESET") || (tambien_con_desc && ComandoEs("GETFILESETWITHDESC"))) &&
      linea->GetFilePath() != nullptr && *linea->GetFilePath() != '\0') {
    return linea->GetFilePath();
  }
  return doc.path_documento;
}

// Saves the document on its destination, making its folder first, then
// gives it the fileSet file's line form.
bool GuardaFileSet(CMeltrixXML& doc, bool tambien_con_desc) {
  const std::string destino = DestinoFileSet(doc, tambien_con_desc);
  if (destino.empty()) {
    doc.hr_ultimo = ENOENT;
    FijaEstadoXML(XML_ERROR_SALVAR, ENOENT, MotivoSistema(ENOENT).c_str());
    return false;
  }
  // A batch run whose result file cannot tell it replaces nothing (its
  // status names the destination): the result is the file that could not
  // be written, and its reason the one the command gives.
  if (!ResultadoLoteAdmiteCambios(kTamLineaMotivo + destino.size())) {
    const FalloEscrituraLinea perdida = PrimerFalloEscrituraLinea();
    AnotaFalloEscrituraFichero(perdida.fichero, perdida.error);
    doc.hr_ultimo = perdida.error;
    return false;
  }
  const fs::path carpeta = fs::path(destino).parent_path();
  std::error_code ec;
  if (!carpeta.empty() && !fs::is_directory(carpeta, ec)) {
    int e = 0;
    if (!platform::MakeFolders(carpeta.string(), &e)) {
      AnotaFalloEscrituraFichero(destino, e);
      doc.hr_ultimo = e;
      FijaEstadoFicheroXML(XML_ERROR_SALVAR, e, destino);
      return false;
    }
  }
  xmlChar* volcado = nullptr;
  int n = 0;
  xmlDocDumpMemory(doc.p_documento, &volcado, &n);
  std::string texto;
  if (volcado != nullptr) texto.assign(reinterpret_cast<const char*>(volcado), static_cast<std::size_t>(n));
  xmlFree(volcado);
  // Whatever a text of it held (a value, a profile's description), no file
  // a parser refuses is written.
  if (!EsTextoXML(texto)) {
    doc.hr_ultimo = EILSEQ;
    FijaEstadoXML(XML_ERROR_SALVAR, EILSEQ, Formato(TraduceFormato(kFueraXML), destino.c_str()).c_str());
    return false;
  }
  errno = 0;
  if (texto.empty() || !platform::ReplaceFileContents(destino, texto)) {
    const int e = errno != 0 ? errno : EIO;
    if (!texto.empty()) AnotaFalloEscrituraFichero(destino, e);
    doc.hr_ultimo = e;
    FijaEstadoFicheroXML(XML_ERROR_SALVAR, e, destino);
    return false;
  }
  doc.hr_ultimo = 0;
  NormalizaFicheroFileSet(destino.c_str());
  return true;
}

// A document is saved only whole: when a value was left out, or an entry
// could not be written, nothing is written and the file the destination
// names stays as it was; the record names that file, and the list each value
// left out.
bool Guarda(CMeltrixXML& doc, const EscritorFileSet& escritor, bool tambien_con_desc) {
  if (!escritor.error) return GuardaFileSet(doc, tambien_con_desc);
  const std::vector<std::string>& fuera = AjustesSinEscritorXML();
  if (!fuera.empty()) {
    FijaEstadoXML(XML_VALOR_NO_ESCRITO, static_cast<int32_t>(fuera.size()),
                  DestinoFileSet(doc, tambien_con_desc).c_str());
  }
  return false;
}

bool Abierto(const CMeltrixXML& doc) {
  if (doc.p_documento != nullptr) return true;
  EstadoXML().codigo = XML_NO_ABIERTO;
  return false;
}

}  // namespace

bool TextoValorFileSet(const LOGICAL_DEVICE* p_LD, NODO_AJUSTE* a, int32_t tabla, int32_t entrada,
                       std::string& texto) {
  if (!DameTextoValorAjuste(texto, a, false, LOCAL, tabla)) return false;
  std::string convertido = texto;
  if (ConvierteValorATextoCID(p_LD, convertido, texto.c_str(), entrada)) texto = convertido;
  return true;
}

bool EsTextoXML(const std::string& texto) {
  if (texto.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const auto* p = reinterpret_cast<const xmlChar*>(texto.data());
  int resto = static_cast<int>(texto.size());
  while (resto > 0) {
    int largo = resto;
    const int c = xmlGetUTF8Char(p, &largo);
    // Not UTF-8, or a character outside XML 1.0's Char production.
    if (c < 0 || largo <= 0 || !xmlIsCharQ(c)) return false;
    p += largo;
    resto -= largo;
  }
  return true;
}

bool ArbolEsTextoXML(const xmlNode* raiz) {
  auto bien = [](const xmlChar* t) { return t == nullptr || EsTextoXML(reinterpret_cast<const char*>(t)); };
  // Walked without recursion, however deep the tree.
  for (const xmlNode* n = raiz; n != nullptr;) {
    if (n->type == XML_ELEMENT_NODE) {
      for (const xmlAttr* a = n->properties; a != nullptr; a = a->next)
        for (const xmlNode* t = a->children; t != nullptr; t = t->next)
          if (!bien(t->content)) return false;
    } else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE || n->type == XML_COMMENT_NODE ||
               n->type == XML_PI_NODE) {
      if (!bien(n->content)) return false;
    }
    const bool baja = n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE;
    if (baja && n->children != nullptr) {
      n = n->children;
      continue;
    }
    while (n != nullptr && n != raiz && n->next == nullptr) n = n->parent;
    n = n == nullptr || n == raiz ? nullptr : n->next;
  }
  return true;
}

bool SustituyeGrey(const std::string& lista, std::string& salida) {
  std::vector<std::string> partes;
  TrocearCadena(partes, lista.c_str(), ",");
  std::size_t grises = 0;
  for (const std::string& p : partes) grises += p == kGris ? 1 : 0;
  if (grises == 0) {
    salida = lista;
    return true;
  }
  if (grises == partes.size()) return false;
  std::string texto;
  for (std::size_t k = 0; k < partes.size(); ++k) {
    if (k > 0) texto += ",";
    texto += partes[k] == kGris ? kSinSenial : partes[k];
  }
  salida = texto;
  return true;
}

bool EscribeAjustesFileSet(CMeltrixXML& doc, bool tablas_que_hay) {
  if (!Abierto(doc)) return false;
  // Each value written is read back by the file check, whose lines name the
  // setting's identifier: found in an index, not in a walk of every entry.
  const IndiceIdentificadoresFileSet identificadores(doc.p_LD);
  EscritorFileSet escritor(doc, tablas_que_hay);
  escritor.Empieza();
  for (int32_t i = 0; i < escritor.NumEntradas(); ++i) escritor.DesdeEquipo(i);
  escritor.Termina();
  escritor.CierraRaiz();
  return Guarda(doc, escritor, false);
}

bool ExportaFileSet(CMeltrixXML& doc, const char* fichero_ajustes) {
  if (!Abierto(doc)) return false;
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  std::unique_ptr<xmlDoc, LiberaDocumento> fichero;
  int error_apertura = 0;
  if (ctxt != nullptr && fichero_ajustes != nullptr) {
    xmlResetLastError();
    xmlCtxtUseOptions(ctxt.get(), OpcionesParserXML());
    fichero.reset(LeeDocumentoXML(ctxt.get(), fichero_ajustes, OpcionesParserXML(), &error_apertura));
  }
  xmlNodePtr raiz = fichero != nullptr ? xmlDocGetRootElement(fichero.get()) : nullptr;
  if (raiz == nullptr) {
    const xmlError* e = ctxt != nullptr ? xmlCtxtGetLastError(ctxt.get()) : nullptr;
    if (e == nullptr || e->code == 0) e = xmlGetLastError();
    std::string razon = e != nullptr && e->message != nullptr ? e->message : "";
    while (!razon.empty() && (razon.back() == '\n' || razon.back() == '\r' || razon.back() == ' ')) razon.pop_back();
    if (error_apertura != 0) {
      FijaEstadoFicheroXML(XML_ERROR_PARSER, error_apertura, fichero_ajustes);
    } else {
      FijaEstadoXML(XML_ERROR_PARSER, e != nullptr && e->code != 0 ? e->code : XML_ERR_DOCUMENT_EMPTY, razon.c_str());
    }
    // The document is unusable after a settings file that did not load.
    doc.Cierra();
    return false;
  }
  std::unordered_map<std::string, xmlNodePtr> en_fichero;
  IndexaAjustes(raiz, en_fichero);

  const IndiceIdentificadoresFileSet identificadores(doc.p_LD);
  EscritorFileSet escritor(doc);
  escritor.Empieza();
  for (int32_t i = 0; i < escritor.NumEntradas(); ++i) {
    const auto hallado = en_fichero.find(escritor.Codigo(i));
    if (hallado != en_fichero.end()) {
      escritor.DesdeFichero(i, hallado->second);
    } else {
      escritor.DesdeEquipo(i);
    }
  }
  escritor.Termina();
  escritor.CierraRaiz();
  return Guarda(doc, escritor, true);
}
