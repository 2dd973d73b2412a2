#include "files/lectura_fileset.h"

#include <libxml/tree.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/orden_bytes.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "files/ajustes_xml.h"
#include "files/espacio_fileset.h"
#include "files/intercambio_cid.h"
#include "files/motor_xml.h"
#include "files/valores_importados.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/textos_registros.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/message_bus.h"
#include "platform/text_encoding.h"
#include "platform/ui_host.h"

namespace {

constexpr const char* kMultiSenial = "CONVERTMULTISIGUID";
// The room the conversions of the companion tool write their text into.
constexpr std::size_t kTamConversion = 16;

std::string Atributo(xmlNodePtr n, const char* nombre) {
  xmlChar* v = xmlGetNoNsProp(n, BAD_CAST nombre);
  std::string texto = v != nullptr ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return texto;
}

bool SoloBlancos(const xmlChar* t) {
  for (; t != nullptr && *t != 0; ++t) {
    if (*t != ' ' && *t != '\t' && *t != '\r' && *t != '\n') return false;
  }
  return true;
}

// The node's name as a DOM reports it ("#comment" for a comment).
std::string NombreNodo(const xmlNode* n) {
  switch (n->type) {
    case XML_TEXT_NODE:
      return "#text";
    case XML_CDATA_SECTION_NODE:
      return "#cdata-section";
    case XML_COMMENT_NODE:
      return "#comment";
    default:
      break;
  }
  std::string nombre = n->name != nullptr ? reinterpret_cast<const char*>(n->name) : "";
  if (n->type == XML_ELEMENT_NODE && n->ns != nullptr && n->ns->prefix != nullptr) {
    nombre = std::string(reinterpret_cast<const char*>(n->ns->prefix)) + ":" + nombre;
  }
  return nombre;
}

// What the reading looks up, built once per call: the FILESET entries by
// acronym and their intIds, the document's settings by intId (the first in
// document order wins, as a search from the top finds it) and its first
// "vantor_Settings".
struct IndicesFileSet {
  std::unordered_map<std::string, int32_t> entrada_por_acro;
  std::unordered_set<std::string> intids;
  std::unordered_map<std::string, xmlNodePtr> ajuste_por_intid;
  xmlNodePtr seccion = nullptr;

  IndicesFileSet(const LOGICAL_DEVICE* p_LD, xmlDocPtr doc) {
    if (p_LD != nullptr && p_LD->p_fileset != nullptr) {
      for (int32_t i = 0; i < p_LD->n_fileset; ++i) {
        const ENTRADA_FILESET& e = p_LD->p_fileset[i];
        entrada_por_acro.emplace(Campo(e.acro_ajuste), i);
        intids.insert(Campo(e.codigo));
      }
    }
    // Every node of the parsed tree once, depth first in document order.
    xmlNodePtr raiz = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    for (xmlNodePtr n = raiz; n != nullptr;) {
      if (n->type == XML_ELEMENT_NODE && EnEspacioAjustesFileSet(n)) {
        if (xmlStrEqual(n->name, BAD_CAST "setting")) {
          ajuste_por_intid.emplace(Atributo(n, "intId"), n);
        } else if (seccion == nullptr && xmlStrEqual(n->name, BAD_CAST "vantor_Settings")) {
          seccion = n;
        }
      }
      if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
        n = n->children;
        continue;
      }
      while (n != nullptr && n != raiz && n->next == nullptr) n = n->parent;
      if (n == nullptr || n == raiz) break;
      n = n->next;
    }
  }
};

bool Cifra(char c) { return c >= '0' && c <= '9'; }


NODO_AJUSTE* Ajuste(const LOGICAL_DEVICE* p_LD, const char* acronimo) {
  int32_t tipo = -1;
  void* p = BuscaElementoLD(p_LD, acronimo, &tipo);
  return p != nullptr && tipo == D_AJUSTE ? static_cast<NODO_AJUSTE*>(p) : nullptr;
}

// A signed decimal integer as "%d" takes it (blanks, a sign, digits, and
// whatever follows left alone); false when there are no digits or the
// number does not fit in 32 bits.
bool LeeEnteroTexto(const char* texto, int32_t* v) {
  errno = 0;
  char* fin = nullptr;
  const long long n = std::strtoll(texto, &fin, 10);
  if (fin == texto || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
  *v = static_cast<int32_t>(n);
  return true;
}

// A number of the "sGrp" attribute; false when it is none.
bool LeeNumeroTabla(const std::string& texto, int32_t* v) {
  return !texto.empty() && EsTextoEntero(texto.c_str(), true) && LeeEnteroTexto(texto.c_str(), v);
}

// The text with its terminator, when it fits the value area.
bool CopiaTexto(uint8_t* valor, int32_t tam, const std::string& texto, bool rellena) {
  if (tam <= 0 || texto.size() + 1 > static_cast<std::size_t>(tam)) return false;
  if (rellena) std::memset(valor, 0, static_cast<std::size_t>(tam));
  std::memcpy(valor, texto.c_str(), texto.size() + 1);
  return true;
}

bool EscribeValor(int32_t tipo_xml, uint8_t* valor, int32_t tam, const std::string& texto) {
  const char* t = texto.c_str();
  switch (tipo_xml) {
    case XML_BOOL:
    case XML_BIT:
      if (tam < 1 || (texto != "1" && texto != "0")) return false;
      valor[0] = texto == "1" ? 1 : 0;
      return true;
    case XML_UINT: {
      int32_t v = 0;
      if (tam < 4 || !LeeEnteroTexto(t, &v)) return false;
      Escribe32(valor, static_cast<uint32_t>(v));
      return true;
    }
    case XML_FLOAT: {
      char* fin = nullptr;
      const float f = std::strtof(t, &fin);
      // A value the device cannot hold (no number, infinite or NaN) is not read.
      if (tam < 4 || fin == t || !std::isfinite(f)) return false;
      EscribeRealAjuste(valor, f);
      return true;
    }
    case XML_DIR_IP:
    case XML_DIR_IP_MASK:
      if (tam < 4 || !ValidaTextoIP(t, false)) return false;
      TextoAIP(t, valor);
      return true;
    case XML_DIR_MAC:
      if (tam < 6 || !ValidaTextoMAC(t, false)) return false;
      TextoAMAC(t, valor);
      return true;
    case XML_DIR_IP_ASCII:
      return CopiaTexto(valor, tam, texto, false);
    case XML_OS8XASCII:
      // The device keeps its texts in Windows-1252.
      return CopiaTexto(valor, tam, platform::Utf8ToCp1252(texto), true);
    case XML_TIME24:
      if (tam < 2 || texto.size() != 5 || !Cifra(t[0]) || !Cifra(t[1]) || !Cifra(t[3]) ||
          !Cifra(t[4])) {
        return false;
      }
      valor[0] = static_cast<uint8_t>((t[0] - '0') * 10 + (t[1] - '0'));
      valor[1] = static_cast<uint8_t>((t[3] - '0') * 10 + (t[4] - '0'));
      // The third byte of the time is always sent as zero.
      if (tam > 2) valor[2] = 0;
      return true;
    default:
      return false;
  }
}

// The value of one multi-signal entry: the part of the list at the entry's
// position. Outcome: -1 the setting is unknown (the reading stops), 0 not
// read, 1 read.
int LeeMultiSenial(CMeltrixXML& doc, xmlNodePtr setting, const char* acronimo, int32_t tabla, int32_t indice,
                   uint8_t* valor, const char* fichero_resultado) {
  LOGICAL_DEVICE* p_LD = doc.p_LD;
  NODO_AJUSTE* a = Ajuste(p_LD, acronimo);
  if (a == nullptr) return -1;
  xmlNodePtr primero = setting->children;
  while (primero != nullptr && primero->type != XML_ELEMENT_NODE) primero = primero->next;
  if (primero == nullptr) return 0;
  const std::string lista = TextoNodoXML(primero);
  std::vector<std::string> partes;
  TrocearCadena(partes, lista.c_str(), ",");
  const int32_t posicion = p_LD->p_fileset[indice].numero;
  if (posicion < 0 || static_cast<std::size_t>(posicion) >= partes.size()) return 0;
  const std::string& parte = partes[static_cast<std::size_t>(posicion)];
  if (const REC_SEN* s = BuscaSenialPorAcronimo(p_LD, parte.c_str())) {
    if (Dame_tam_dato_COM(a) < 4) return 0;
    Escribe32(valor, static_cast<uint32_t>(s->num_sen_univ));
    ValidaValorImportado(a, LOCAL, tabla, std::to_string(s->num_sen_univ).c_str(), fichero_resultado);
    return 1;
  }
  const std::string valor_txt = std::string(Traduce("Valor")) + ":??";
  const std::string tabla_txt = std::string(Traduce("Tabla")) + ":" + std::to_string(tabla);
  EscribeLineaEnFichero(fichero_resultado, "%s\t%s\t%s\t%s\t%s", DamePathAjuste(a).c_str(),
                        IdentificadorFileSet(acronimo, p_LD), valor_txt.c_str(), tabla_txt.c_str(),
                        Traduce("Valor no encontrado"));
  return 0;
}

// The intIds of the document the profile does not know, one line each.
void ListaIntIdsDesconocidos(xmlNodePtr seccion, const IndicesFileSet& indices, const char* fichero_resultado) {
  for (xmlNodePtr c = seccion->children; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    const std::string intid = Atributo(c, "intId");
    if (indices.intids.count(intid) != 0) continue;
    if (intid.rfind("14", 0) == 0) {
      EscribeLineaEnFichero(fichero_resultado,
                            "%s\tUser resource cannot be found and validated. Associated configuration probably "
                            "not selected",
                            intid.c_str());
    } else {
      EscribeLineaEnFichero(fichero_resultado, "%s\tIdentifier not found in profile", intid.c_str());
    }
  }
}

}  // namespace

bool ImportaAjustesFileSet(CMeltrixXML& doc, int32_t n, char** nombres, uint8_t** valores,
                           const char* fichero_resultado, uint8_t* leidos) {
  const char* modo = ModoAppPrograma();
  const bool lote = modo != nullptr && *modo != '\0';
  if ((doc.p_LD == nullptr || !doc.p_LD->con_fileset) && !lote) {
    TrazaPrintf("MESSAGEBOX===>Modelo sin fileSet");
    platform::MessageBoxRequest r;
    r.owner = platform::MainWindow();
    r.text = "Modelo sin fileSet";
    r.caption = "WARNING";
    r.style = MB_OKCANCEL | MB_ICONINFORMATION;
    platform::CurrentUiHost().ShowMessageBox(r);
    return false;
  }
  return ValidaFileSet(doc, n, nombres, valores, fichero_resultado, leidos);
}

bool ValorAjusteDeTextoXML(CMeltrixXML& doc, const char* acronimo, int32_t tipo_xml, uint8_t* valor,
                           const char* texto, int32_t tabla, int32_t indice, const char* fichero_resultado) {
  if (!doc.abierto || doc.p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  std::string t = texto != nullptr ? texto : "";
  std::string convertido;
  if (ConvierteTextoAValorCID(doc.p_LD, convertido, t.c_str(), indice)) {
    if (convertido.size() >= kTamConversion) convertido.resize(kTamConversion - 1);
    t = convertido;
  }
  NODO_AJUSTE* a = Ajuste(doc.p_LD, acronimo);
  if (a == nullptr || valor == nullptr) return false;
  ValidaValorImportado(a, LOCAL, tabla, t.c_str(), fichero_resultado);
  return EscribeValor(tipo_xml, valor, Dame_tam_dato_COM(a), t);
}

bool ValidaFileSet(CMeltrixXML& doc, int32_t n, char** nombres, uint8_t** valores, const char* fichero_resultado,
                   uint8_t* leidos) {
  doc.modofuncionamiento = 0;
  if (!doc.abierto || doc.p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  if (n <= 0) return true;
  if (nombres == nullptr || valores == nullptr || leidos == nullptr) {
    ASERCION_TEXTO(false, "nombres != NULL && valores != NULL && leidos != NULL");
    return false;
  }

  TextoEstado(-1, n, nullptr);
  TextoEstado(0, n, Traduce("Validando ajustes"));
  const int32_t paso = PasoProgresoXML(n);
  const IndicesFileSet indices(doc.p_LD, doc.p_documento);
  const IndiceIdentificadoresFileSet identificadores(doc.p_LD);
  LOGICAL_DEVICE* p_LD = doc.p_LD;

  // A refused document leaves every element unanswered: none of it may be
  // stored.
  auto Rechaza = [&] {
    std::memset(leidos, 0, static_cast<std::size_t>(n));
    return false;
  };

  for (int32_t i = 0; i < n; ++i) {
    if (i % paso == 0) TextoEstado(i, -1, nullptr);
    leidos[i] = 0;
    int32_t tabla = -1;
    const char* acronimo = SeparaNombreAjusteXML(nombres[i], &tabla);
    const auto entrada = indices.entrada_por_acro.find(acronimo);
    if (entrada == indices.entrada_por_acro.end()) continue;
    int32_t tipo_xml = -1;
    if (!doc.DameTipoAjusteLD(acronimo, &tipo_xml)) continue;
    const int32_t indice = entrada->second;
    const ENTRADA_FILESET& e = p_LD->p_fileset[indice];
    const auto hallado = indices.ajuste_por_intid.find(Campo(e.codigo));
    if (hallado == indices.ajuste_por_intid.end()) continue;
    xmlNodePtr setting = hallado->second;

    if (valores[i] == nullptr) continue;
    if (Campo(e.conversion) == kMultiSenial) {
      const int r = LeeMultiSenial(doc, setting, acronimo, tabla, indice, valores[i], fichero_resultado);
      if (r < 0) return Rechaza();
      leidos[i] = static_cast<uint8_t>(r);
      continue;
    }
    for (xmlNodePtr c = setting->children; c != nullptr; c = c->next) {
      if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && SoloBlancos(c->content)) continue;
      if (c->type != XML_ELEMENT_NODE || (c->ns != nullptr && c->ns->prefix != nullptr) ||
          !xmlStrEqual(c->name, BAD_CAST "value")) {
        FijaEstadoXML(XML_HIJO_INESPERADO, 0, NombreNodo(c).c_str());
        return Rechaza();
      }
      // Only a "sGrp" written first names the value's table.
      const xmlAttr* primero = c->properties;
      if (primero != nullptr && primero->ns == nullptr && xmlStrEqual(primero->name, BAD_CAST "sGrp")) {
        int32_t grupo = 0;
        if (!LeeNumeroTabla(Atributo(c, "sGrp"), &grupo) || grupo != tabla + 1) continue;
      }
      if (ValorAjusteDeTextoXML(doc, acronimo, tipo_xml, valores[i], TextoNodoXML(c).c_str(), tabla, indice,
                                fichero_resultado)) {
        leidos[i] = 1;
      }
    }
  }

  if (indices.seccion == nullptr) {
    FijaEstadoXML(XML_SIN_SECCION, 0, "vantor_Settings");
    return Rechaza();
  }
  ListaIntIdsDesconocidos(indices.seccion, indices, fichero_resultado);
  return true;
}
