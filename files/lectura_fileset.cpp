#include "files/lectura_fileset.h"

#include <libxml/tree.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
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
#include "files/fileset_xml.h"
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
// acronym and by intId (the first of each), the document's settings by intId
// in document order, the intIds in the order the document first gives them,
// and its first "vantor_Settings".
struct IndicesFileSet {
  std::unordered_map<std::string, int32_t> entrada_por_acro;
  std::unordered_map<std::string, int32_t> entrada_por_intid;
  std::unordered_map<std::string, std::vector<xmlNodePtr>> ajustes_por_intid;
  std::vector<std::string> intids;
  xmlNodePtr seccion = nullptr;

  IndicesFileSet(const LOGICAL_DEVICE* p_LD, xmlDocPtr doc) {
    if (p_LD != nullptr && p_LD->p_fileset != nullptr) {
      for (int32_t i = 0; i < p_LD->n_fileset; ++i) {
        const ENTRADA_FILESET& e = p_LD->p_fileset[i];
        entrada_por_acro.emplace(Campo(e.acro_ajuste), i);
        entrada_por_intid.emplace(Campo(e.codigo), i);
      }
    }
    // Every node of the parsed tree once, depth first in document order.
    xmlNodePtr raiz = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    for (xmlNodePtr n = raiz; n != nullptr;) {
      if (n->type == XML_ELEMENT_NODE && EnEspacioAjustesFileSet(n)) {
        if (xmlStrEqual(n->name, BAD_CAST "setting")) {
          std::vector<xmlNodePtr>& ajustes = ajustes_por_intid[Atributo(n, "intId")];
          if (ajustes.empty()) intids.push_back(Atributo(n, "intId"));
          ajustes.push_back(n);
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

// The table a value names: its "sGrp", wherever it stands among the value's
// attributes; a value without one names every table.
enum class GrupoValor { kNinguno, kNumero, kMalo };
GrupoValor GrupoDe(xmlNodePtr valor, int32_t* grupo, std::string* texto);

// A "value" child of a setting element (whitespace aside, anything else
// refuses the document).
bool EsValor(const xmlNode* c) {
  // By namespace and local name: whatever prefix names the namespace.
  return c->type == XML_ELEMENT_NODE && EnEspacioAjustesFileSet(c) && xmlStrEqual(c->name, BAD_CAST "value");
}

// A (setting, table) the document gives more than once; table -1 stands for
// a setting without tables and for a whole multi-signal list.
using ValorRepetido = std::pair<std::string, int32_t>;

bool Cifra(char c) { return c >= '0' && c <= '9'; }


NODO_AJUSTE* Ajuste(const LOGICAL_DEVICE* p_LD, const char* acronimo) {
  int32_t tipo = -1;
  void* p = BuscaElementoLD(p_LD, acronimo, &tipo);
  return p != nullptr && tipo == D_AJUSTE ? static_cast<NODO_AJUSTE*>(p) : nullptr;
}

// A signed decimal integer written as the program writes one: an optional
// '-' and digits, nothing else; false when it does not fit in 32 bits.
bool LeeEnteroTexto(const char* texto, int32_t* v) {
  if (!EsTextoEntero(texto, true)) return false;
  errno = 0;
  char* fin = nullptr;
  const long long n = std::strtoll(texto, &fin, 10);
  if (fin == texto || *fin != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
  *v = static_cast<int32_t>(n);
  return true;
}

// A number of the "sGrp" attribute; false when it is none.
bool LeeNumeroTabla(const std::string& texto, int32_t* v) {
  return !texto.empty() && LeeEnteroTexto(texto.c_str(), v);
}

GrupoValor GrupoDe(xmlNodePtr valor, int32_t* grupo, std::string* texto) {
  // Found by its name: a value whose table follows another attribute
  // ("desc" first) must not go to every table.
  const xmlAttr* a = valor->properties;
  while (a != nullptr && (a->ns != nullptr || !xmlStrEqual(a->name, BAD_CAST "sGrp"))) a = a->next;
  if (a == nullptr) return GrupoValor::kNinguno;
  *texto = Atributo(valor, "sGrp");
  return LeeNumeroTabla(*texto, grupo) ? GrupoValor::kNumero : GrupoValor::kMalo;
}

// The text and zeros after it up to the end of the value area, when it fits
// with its terminator: nothing of the request list's filling goes with it.
bool CopiaTexto(uint8_t* valor, int32_t tam, const std::string& texto) {
  if (tam <= 0 || texto.size() + 1 > static_cast<std::size_t>(tam)) return false;
  std::memset(valor, 0, static_cast<std::size_t>(tam));
  std::memcpy(valor, texto.c_str(), texto.size());
  return true;
}

// A decimal number as the program writes one: an optional '-', digits with
// at most one point among or after them, at least one digit.
bool EsDecimalExacto(const std::string& texto) {
  return EsTextoDecimalConSigno(texto.c_str()) && texto.find_first_of("0123456789") != std::string::npos;
}

// Fields of one to n digits of the base, between single separators.
bool CamposExactos(const std::string& texto, std::size_t campos, std::size_t cifras, bool hex, char separador) {
  std::size_t hechos = 0;
  std::size_t largo = 0;
  for (const char c : texto + separador) {
    if (c == separador) {
      if (largo == 0) return false;
      ++hechos;
      largo = 0;
    } else if ((hex ? std::isxdigit(static_cast<unsigned char>(c)) : Cifra(c)) && ++largo <= cifras) {
      continue;
    } else {
      return false;
    }
  }
  return hechos == campos;
}

// Four decimal numbers of up to three digits separated by points.
bool EsIPExacta(const std::string& texto) {
  return CamposExactos(texto, 4, 3, false, '.') && ValidaTextoIP(texto.c_str(), false);
}

// Six hexadecimal numbers of up to two digits with one of ':', '-' or '.'
// between them, the same throughout.
bool EsMACExacta(const std::string& texto) {
  for (const char separador : {':', '-', '.'}) {
    if (CamposExactos(texto, 6, 2, true, separador)) return true;
  }
  return false;
}

// The XML type codes a fileSet value is read as; a setting of any other type
// is left unread, as the settings of those types always are.
bool TipoLeido(int32_t tipo_xml) {
  switch (tipo_xml) {
    case XML_BOOL:
    case XML_BIT:
    case XML_UINT:
    case XML_FLOAT:
    case XML_DIR_IP:
    case XML_DIR_IP_MASK:
    case XML_DIR_MAC:
    case XML_DIR_IP_ASCII:
    case XML_OS8XASCII:
    case XML_TIME24:
      return true;
    default:
      return false;
  }
}

// The value in communication form, only when the whole text is one its type
// takes exactly as it is written: nothing of it is guessed or cut.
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
      float f = EsDecimalExacto(texto) ? std::strtof(t, &fin) : 0.0f;
      // A value the device cannot hold (infinite or NaN) is not read.
      if (tam < 4 || fin == nullptr || *fin != '\0' || !std::isfinite(f)) return false;
      // "-0" is zero: the device never gets the bits of a negative zero.
      if (f == 0.0f) f = 0.0f;
      EscribeRealAjuste(valor, f);
      return true;
    }
    case XML_DIR_IP:
    case XML_DIR_IP_MASK:
      if (tam < 4 || !EsIPExacta(texto)) return false;
      TextoAIP(t, valor);
      return true;
    case XML_DIR_MAC:
      if (tam < 6 || !EsMACExacta(texto)) return false;
      TextoAMAC(t, valor);
      return true;
    case XML_DIR_IP_ASCII:
      // An address kept as its text: the whole text is one.
      return EsIPExacta(texto) && CopiaTexto(valor, tam, texto);
    case XML_OS8XASCII: {
      // The device keeps its texts in Windows-1252: one it cannot hold is
      // refused, never sent with '?' in place of its characters.
      bool exacto = true;
      const std::string en_equipo = platform::Utf8ToCp1252(texto, &exacto);
      return exacto && CopiaTexto(valor, tam, en_equipo);
    }
    case XML_TIME24:
      if (tam < 2 || texto.size() != 5 || !Cifra(t[0]) || !Cifra(t[1]) || t[2] != ':' || !Cifra(t[3]) ||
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

// One part of a multi-signal list, the signal acronym of a setting: 0 not
// read, 1 read, 2 refused (its line written).
int LeeParteMultiSenial(LOGICAL_DEVICE* p_LD, NODO_AJUSTE* a, const char* acronimo, int32_t tabla,
                        const std::string& parte, uint8_t* valor, const char* fichero_resultado);

// The value of one multi-signal entry: the part of the list at the entry's
// position. Outcome: -1 the setting is unknown (the reading stops), 0 not
// read, 1 read, 2 refused (its line written).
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
  return LeeParteMultiSenial(p_LD, a, acronimo, tabla, partes[static_cast<std::size_t>(posicion)], valor,
                             fichero_resultado);
}

int LeeParteMultiSenial(LOGICAL_DEVICE* p_LD, NODO_AJUSTE* a, const char* acronimo, int32_t tabla,
                        const std::string& parte, uint8_t* valor, const char* fichero_resultado) {
  // The lines name the table as the file does (0: none).
  const int32_t tabla_fichero = tabla < 0 ? 0 : tabla + 1;
  if (const REC_SEN* s = BuscaSenialPorAcronimo(p_LD, parte.c_str())) {
    if (Dame_tam_dato_COM(a) < 4) return 0;
    if (!ValidaValorImportado(a, LOCAL, tabla_fichero, std::to_string(s->num_sen_univ).c_str(), fichero_resultado)) {
      return 2;
    }
    Escribe32(valor, static_cast<uint32_t>(s->num_sen_univ));
    return 1;
  }
  const std::string valor_txt = std::string(Traduce("Valor")) + ":??";
  const std::string tabla_txt = std::string(Traduce("Tabla")) + ":" + std::to_string(tabla_fichero);
  EscribeLineaEnFichero(fichero_resultado, "%s\t%s\t%s\t%s\t%s", DamePathAjuste(a).c_str(),
                        IdentificadorFileSet(acronimo, p_LD), valor_txt.c_str(), tabla_txt.c_str(),
                        Traduce("Valor no encontrado"));
  return 2;
}

// The intIds of the document the profile does not know, one line each;
// their count.
int32_t ListaIntIdsDesconocidos(xmlNodePtr seccion, const IndicesFileSet& indices, const char* fichero_resultado) {
  int32_t lineas = 0;
  for (xmlNodePtr c = seccion->children; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    const std::string intid = Atributo(c, "intId");
    if (indices.entrada_por_intid.count(intid) != 0) continue;
    const std::string mostrado = TextoValorInforme(intid.c_str());
    if (intid.rfind("14", 0) == 0) {
      EscribeLineaEnFichero(fichero_resultado,
                            "%s\tUser resource cannot be found and validated. Associated configuration probably "
                            "not selected",
                            mostrado.c_str());
    } else {
      EscribeLineaEnFichero(fichero_resultado, "%s\tIdentifier not found in profile", mostrado.c_str());
    }
    ++lineas;
  }
  return lineas;
}

// What no element's reading finds, one line each: a value naming a table its
// setting does not have, a setting's table given more than once (in one
// setting element or in two of the same intId), an entry whose setting the
// device lacks. The tables given more than once go to repetidos, so that
// none of their values is read. The count of lines.
int32_t CompruebaTablas(const CMeltrixXML& doc, const IndicesFileSet& indices, std::set<ValorRepetido>* repetidos,
                        const char* fichero_resultado) {
  const LOGICAL_DEVICE* p_LD = doc.p_LD;
  int32_t lineas = 0;
  for (const std::string& intid : indices.intids) {
    const auto entrada = indices.entrada_por_intid.find(intid);
    if (entrada == indices.entrada_por_intid.end()) continue;
    const ENTRADA_FILESET& e = p_LD->p_fileset[entrada->second];
    NODO_AJUSTE* a = Ajuste(p_LD, Campo(e.acro_ajuste).c_str());
    const std::vector<xmlNodePtr>& ajustes = indices.ajustes_por_intid.at(intid);
    if (a == nullptr) {
      // A multi-signal list naming no setting stops the reading instead.
      if (Campo(e.conversion) == kMultiSenial) continue;
      EscribeLineaEnFichero(fichero_resultado, "%s\tIdentifier not found in profile",
                            TextoValorInforme(intid.c_str()).c_str());
      ++lineas;
      continue;
    }
    if (Campo(e.conversion) == kMultiSenial) {
      // One list holds every signal of the intId.
      std::size_t valores = 0;
      xmlNodePtr segundo = nullptr;
      for (xmlNodePtr s : ajustes) {
        for (xmlNodePtr c = s->children; c != nullptr; c = c->next) {
          if (!EsValor(c)) continue;
          if (++valores == 2) segundo = c;
        }
      }
      if (segundo != nullptr) {
        EscribeRechazoImportado(a, "0", TextoNodoXML(segundo).c_str(), fichero_resultado, Traduce("Valor repetido"));
        repetidos->emplace(intid, -1);
        ++lineas;
        continue;
      }
      // The list has one part per entry of the intId, each given: a part
      // left out would move every signal after it to the next setting.
      xmlNodePtr primero = ajustes.front()->children;
      while (primero != nullptr && primero->type != XML_ELEMENT_NODE) primero = primero->next;
      if (primero == nullptr) continue;
      const std::string lista = TextoNodoXML(primero);
      std::size_t partes = 1;
      bool vacia = false;
      std::size_t inicio = 0;
      for (std::size_t p = lista.find(','); ; p = lista.find(',', inicio)) {
        const std::size_t fin = p == std::string::npos ? lista.size() : p;
        if (fin == inicio) vacia = true;
        if (p == std::string::npos) break;
        ++partes;
        inicio = p + 1;
      }
      std::size_t esperadas = 0;
      for (int32_t k = 0; k < p_LD->n_fileset; ++k) {
        if (Campo(p_LD->p_fileset[k].codigo) == intid) ++esperadas;
      }
      // A group whose settings have tables joins every table's value: its
      // count is not one per entry.
      if (vacia || (!a->tiene_tablas && partes != esperadas)) {
        EscribeRechazoImportado(a, "0", lista.c_str(), fichero_resultado,
                                vacia ? Traduce("Valor vacío") : Traduce("Número de señales incorrecto"));
        repetidos->emplace(intid, -1);
        ++lineas;
      }
      continue;
    }
    const int32_t tablas = a->tiene_tablas ? std::min<int32_t>(std::max<int32_t>(p_LD->n_tablas, 0), 32) : 0;
    std::vector<int> usos(static_cast<std::size_t>(std::max(tablas, 1)), 0);
    for (xmlNodePtr s : ajustes) {
      for (xmlNodePtr c = s->children; c != nullptr; c = c->next) {
        if (!EsValor(c)) continue;
        int32_t grupo = 0;
        std::string texto_grupo;
        const GrupoValor g = GrupoDe(c, &grupo, &texto_grupo);
        // A setting without tables takes "0", as a table index of -1 plus one.
        const bool existe = g == GrupoValor::kNinguno ||
                            (g == GrupoValor::kNumero && (tablas > 0 ? grupo >= 1 && grupo <= tablas : grupo == 0));
        if (!existe) {
          EscribeRechazoImportado(a, texto_grupo, TextoNodoXML(c).c_str(), fichero_resultado,
                                  Traduce("El equipo no tiene esa tabla"));
          ++lineas;
          continue;
        }
        const std::size_t desde = g == GrupoValor::kNumero && tablas > 0 ? static_cast<std::size_t>(grupo - 1) : 0;
        const std::size_t hasta = g == GrupoValor::kNumero ? desde + 1 : usos.size();
        for (std::size_t t = desde; t < hasta; ++t) {
          if (++usos[t] != 2) continue;
          EscribeRechazoImportado(a, tablas > 0 ? std::to_string(t + 1) : "0", TextoNodoXML(c).c_str(),
                                  fichero_resultado, Traduce("Valor repetido"));
          repetidos->emplace(intid, tablas > 0 ? static_cast<int32_t>(t) : -1);
          ++lineas;
        }
      }
    }
  }
  return lineas;
}

}  // namespace

bool ImportaAjustesFileSet(CMeltrixXML& doc, int32_t n, char** nombres, uint8_t** valores,
                           const char* fichero_resultado, uint8_t* leidos, int32_t* rechazados) {
  if (rechazados != nullptr) *rechazados = 0;
  const char* modo = ModoAppPrograma();
  const bool lote = modo != nullptr && *modo != '\0';
  if ((doc.p_LD == nullptr || !doc.p_LD->con_fileset) && !lote) {
    TrazaPrintf("MESSAGEBOX===>Modelo sin fileSet");
    platform::MessageBoxRequest r;
    r.owner = platform::MainWindow();
    r.text = "Modelo sin fileSet";
    r.caption = Traduce("WARNING");
    r.style = MB_OKCANCEL | MB_ICONINFORMATION;
    platform::CurrentUiHost().ShowMessageBox(r);
    return false;
  }
  return ValidaFileSet(doc, n, nombres, valores, fichero_resultado, leidos, rechazados);
}

bool ValorAjusteDeTextoXML(CMeltrixXML& doc, const char* acronimo, int32_t tipo_xml, uint8_t* valor,
                           const char* texto, int32_t tabla, int32_t indice, const char* fichero_resultado,
                           bool* rechazado) {
  if (rechazado != nullptr) *rechazado = false;
  if (!doc.abierto || doc.p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  return LeeTextoValorFileSet(doc.p_LD, acronimo, tipo_xml, valor, texto, tabla, indice, fichero_resultado,
                              rechazado);
}

bool LeeTextoValorFileSet(LOGICAL_DEVICE* p_LD, const char* acronimo, int32_t tipo_xml, uint8_t* valor,
                          const char* texto, int32_t tabla, int32_t indice, const char* fichero_resultado,
                          bool* rechazado) {
  if (rechazado != nullptr) *rechazado = false;
  const std::string original = texto != nullptr ? texto : "";
  std::string t = original;
  std::string convertido;
  // A conversion that found nothing leaves the text as the file gives it.
  if (ConvierteTextoAValorCID(p_LD, convertido, t.c_str(), indice) && !convertido.empty()) {
    if (convertido.size() >= kTamConversion) convertido.resize(kTamConversion - 1);
    t = convertido;
  }
  NODO_AJUSTE* a = Ajuste(p_LD, acronimo);
  if (a == nullptr || valor == nullptr) return false;
  // The lines name the table as the file does (0: a setting without tables).
  const int32_t tabla_fichero = tabla < 0 ? 0 : tabla + 1;
  // The reason comes translated.
  auto rechaza = [&](const std::string& motivo) {
    EscribeRechazoImportado(a, std::to_string(tabla_fichero), original.c_str(), fichero_resultado, motivo);
    if (rechazado != nullptr) *rechazado = true;
    return false;
  };
  // Only a text may be empty: any other value would be made up.
  if (original.empty() && tipo_xml != XML_OS8XASCII) return rechaza(Traduce("Valor vacío"));
  if (!ValidaValorImportado(a, LOCAL, tabla_fichero, t.c_str(), fichero_resultado)) {
    if (rechazado != nullptr) *rechazado = true;
    return false;
  }
  if (!TipoLeido(tipo_xml)) return false;
  const int32_t tam = Dame_tam_dato_COM(a);
  if (!EscribeValor(tipo_xml, valor, tam, t)) {
    // A text of its kind that does not fit is too long; anything else is not
    // of the setting's type.
    const std::size_t largo = tipo_xml == XML_OS8XASCII ? platform::Utf8ToCp1252(t).size() : t.size();
    const bool largo_malo = (tipo_xml == XML_OS8XASCII || (tipo_xml == XML_DIR_IP_ASCII && EsIPExacta(t))) &&
                            largo + 1 > static_cast<std::size_t>(std::max(tam, 0));
    return rechaza(largo_malo ? Traduce("Longitud inválida") : Traduce("Tipo inválido"));
  }
  return true;
}

bool ValorDeVueltaFileSet(LOGICAL_DEVICE* p_LD, NODO_AJUSTE* a, int32_t tabla, const uint8_t* valor, int32_t tam) {
  if (p_LD == nullptr || a == nullptr || valor == nullptr || p_LD->p_fileset == nullptr) return false;
  int32_t indice = -1;
  for (int32_t i = 0; i < p_LD->n_fileset && indice < 0; ++i) {
    if (Campo(p_LD->p_fileset[i].acro_ajuste) == Campo(a->acro_aju)) indice = i;
  }
  if (indice < 0 || tam <= 0 || tam != Dame_tam_dato_COM(a)) return false;
  const int32_t t = a->tiene_tablas ? tabla : -1;
  std::string texto;
  if (!TextoValorFileSet(p_LD, a, t, indice, texto) || !EsTextoXML(texto)) return false;
  // Read by the check itself, its lines going to the trace.
  std::vector<uint8_t> leido(static_cast<std::size_t>(tam), 0);
  const std::string acronimo = Campo(a->acro_aju);
  const int32_t tipo_xml = TipoXMLDeAjuste(a->tipo_aj);
  if (Campo(p_LD->p_fileset[indice].conversion) == kMultiSenial) {
    if (LeeParteMultiSenial(p_LD, a, acronimo.c_str(), t, texto, leido.data(), nullptr) != 1) return false;
  } else if (!LeeTextoValorFileSet(p_LD, acronimo.c_str(), tipo_xml, leido.data(), texto.c_str(), t, indice,
                                   nullptr)) {
    return false;
  }
  // A text ends at its terminator: what the slot holds after it is no part
  // of the value.
  if (tipo_xml == XML_OS8XASCII || tipo_xml == XML_DIR_IP_ASCII) {
    const auto* p = reinterpret_cast<const char*>(valor);
    const auto* q = reinterpret_cast<const char*>(leido.data());
    const std::size_t largo = strnlen(p, static_cast<std::size_t>(tam));
    return largo == strnlen(q, leido.size()) && std::memcmp(p, q, largo) == 0;
  }
  return std::memcmp(valor, leido.data(), leido.size()) == 0;
}

bool ValidaFileSet(CMeltrixXML& doc, int32_t n, char** nombres, uint8_t** valores, const char* fichero_resultado,
                   uint8_t* leidos, int32_t* rechazados) {
  if (rechazados != nullptr) *rechazados = 0;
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

  std::set<ValorRepetido> repetidos;
  int32_t lineas = CompruebaTablas(doc, indices, &repetidos, fichero_resultado);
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
    const std::string intid = Campo(e.codigo);
    const auto hallado = indices.ajustes_por_intid.find(intid);
    if (hallado == indices.ajustes_por_intid.end()) continue;

    if (valores[i] == nullptr) continue;
    if (Campo(e.conversion) == kMultiSenial) {
      if (repetidos.count({intid, -1}) != 0) continue;
      const int r = LeeMultiSenial(doc, hallado->second.front(), acronimo, tabla, indice, valores[i],
                                   fichero_resultado);
      if (r < 0) return Rechaza();
      leidos[i] = r == 1 ? 1 : 0;
      if (r == 2) ++lineas;
      continue;
    }
    // The one value of the element's table, from any setting of the intId.
    xmlNodePtr valor = nullptr;
    for (xmlNodePtr setting : hallado->second) {
      for (xmlNodePtr c = setting->children; c != nullptr; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && SoloBlancos(c->content)) continue;
        if (!EsValor(c)) {
          FijaEstadoXML(XML_HIJO_INESPERADO, 0, NombreNodo(c).c_str());
          return Rechaza();
        }
        int32_t grupo = 0;
        std::string texto_grupo;
        const GrupoValor g = GrupoDe(c, &grupo, &texto_grupo);
        if (g == GrupoValor::kMalo || (g == GrupoValor::kNumero && grupo != tabla + 1)) continue;
        valor = c;
      }
    }
    if (valor == nullptr || repetidos.count({intid, tabla}) != 0) continue;
    bool rechazado = false;
    if (ValorAjusteDeTextoXML(doc, acronimo, tipo_xml, valores[i], TextoNodoXML(valor).c_str(), tabla, indice,
                              fichero_resultado, &rechazado)) {
      leidos[i] = 1;
    }
    if (rechazado) ++lineas;
  }

  if (indices.seccion == nullptr) {
    FijaEstadoXML(XML_SIN_SECCION, 0, "vantor_Settings");
    return Rechaza();
  }
  lineas += ListaIntIdsDesconocidos(indices.seccion, indices, fichero_resultado);
  if (rechazados != nullptr) *rechazados = lineas;
  return true;
}
