/*
 * Exports a device's settings as CSV lines for the CID tool, translates single values between
 * fileSet text and setting text, and turns CID paths into SCL addresses. The export walks the root
 * group's list, picks the tables of each setting, converts each value, gathers the whole text in
 * memory and writes it in one go at the end. The two conversions take their rule from the FILESET
 * entry at the given index and look magnitudes and signals up in the device. Nothing is kept
 * between calls, so they need no set order.
 */
#include "files/intercambio_cid.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "files/valores_importados.h"
#include "model/ajustes_cid.h"
#include "model/cid_tk.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "platform/ini_file.h"
#include "platform/text_encoding.h"

namespace {

// Bounds the climb through p_padre, so a chain of parents that loops still ends; a deeper path
// would lose its topmost groups.
constexpr int kMaxNiveles = 64;
constexpr const char* kFinLinea = "\r\n";

// "Ajustes\grupo\sub\ajuste": the groups from the top, then the setting.
std::string RutaAjuste(const NODO_AJUSTE* p_ajuste) {
  std::string ruta = Campo(p_ajuste->texto);
  const GRUPO_AJUSTES* g = p_ajuste->p_grp_aju;
  for (int n = 0; g != nullptr && n < kMaxNiveles; ++n, g = g->p_padre) ruta = Campo(g->texto_agr) + "\\" + ruta;
  return ruta;
}

// Each text becomes Windows-1252 before it is padded: in UTF-8 an accented letter takes two bytes
// and would shift the columns. The widths are minimums, so a longer path is written whole.
std::string LineaValor(const std::string& path, int32_t tabla, const std::string& valor, const std::string& acro) {
  return Formato(" %-64s, %d, %-22s, %s", platform::Utf8ToCp1252(path).c_str(), tabla,
                 platform::Utf8ToCp1252(valor).c_str(), platform::Utf8ToCp1252(acro).c_str()) +
         kFinLinea;
}

const ADIC_ATABLAACTIVA* RegistroTablaActiva(const LOGICAL_DEVICE* p_LD) {
  if (p_LD->p_acc_tabla_activa == nullptr) return nullptr;
  return p_LD->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva;
}

// The tables of the setting that go to the tool: a path of the active table
// ("$SP$") names only the one the device uses.
std::vector<int32_t> TablasAEscribir(const LOGICAL_DEVICE* p_LD, const NODO_AJUSTE* a, bool solo_activa) {
  std::vector<int32_t> tablas;
  if (!a->tiene_tablas) return {0};
  const int32_t n_tablas = std::min<int32_t>(p_LD->n_tablas, 32);
  if (solo_activa) {
    const ADIC_ATABLAACTIVA* r = RegistroTablaActiva(p_LD);
    // An eco_rele of -1 gives way to cur_tab. If the result is still negative, the loop below
    // takes all the tables; if it is beyond the device's tables, the list stays empty and the
    // setting gets no line.
    int32_t activa = r != nullptr ? r->eco_rele : -1;
    if (activa == -1) activa = p_LD->cur_tab;
    if (activa >= 0) {
      if (activa < n_tablas) tablas.push_back(activa);
      return tablas;
    }
  }
  for (int32_t t = 0; t < n_tablas; ++t) tablas.push_back(t);
  return tablas;
}

// Bounds check shared by both conversions: a bad index is reported and gives null, which they turn
// into false.
const ENTRADA_FILESET* Entrada(const LOGICAL_DEVICE* p_LD, int32_t indice) {
  if (p_LD == nullptr || p_LD->p_fileset == nullptr || indice < 0 || indice >= p_LD->n_fileset) {
    ASERCION_TEXTO(false, "indice >= 0 && indice < pLD->n_fileset");
    return nullptr;
  }
  return &p_LD->p_fileset[indice];
}

// An identifier number written as the profiles write them: the kind's
// four-character prefix and exactly four hexadecimal digits, nothing around
// them; its number after the prefix as "%d". False for any other text, which
// is then read as it stands (and refused unless it is a plain number).
bool HexTrasPrefijo(const std::string& texto, const char* prefijo, std::string& salida) {
  if (texto.size() != 8 || texto.compare(0, 4, prefijo) != 0) return false;
  // strtol would accept a sign or blanks and stop quietly at a bad character, so each digit is
  // checked first. With prefix "0800", "0800001F" gives "31".
  for (std::size_t i = 4; i < texto.size(); ++i) {
    if (std::isxdigit(static_cast<unsigned char>(texto[i])) == 0) return false;
  }
  salida = Formato("%d", static_cast<int32_t>(std::strtol(texto.c_str() + 4, nullptr, 16)));
  return true;
}

bool Contiene(const std::string& texto, const char* parte) {
  return texto.find(parte) != std::string::npos;
}

}  // namespace

void TrocearCadena(std::vector<std::string>& tokens, const char* texto, const char* delimitadores) {
  if (texto == nullptr) return;
  if (delimitadores == nullptr) delimitadores = "";
  std::string actual;
  for (const char* p = texto;; ++p) {
    // The terminator takes the same branch as a delimiter, so the last token is stored too. "a,,b"
    // split at "," gives "a" and "b": later tokens move up when one is empty.
    if (*p == '\0' || std::strchr(delimitadores, *p) != nullptr) {
      if (!actual.empty()) tokens.push_back(actual);
      actual.clear();
      if (*p == '\0') break;
    } else {
      actual += *p;
    }
  }
}

// "LD0/xxPTOC1$SG$StrVal$setMag$f" gives LN[@prefix='xx' and @lnClass='PTOC' and @inst='1'], then
// DOI StrVal, SDI setMag and DAI f. The first and third tokens, LD0 and SG, do not enter the
// address. On failure neither xpath nor partes is touched.
bool CreaXPathSCL(std::string& xpath, const char* path, std::vector<std::string>* partes) {
  std::vector<std::string> tokens;
  TrocearCadena(tokens, path, "/$");
  const std::size_t n_tokens = tokens.size();
  if (n_tokens < 5) {
    ASERCION_TEXTO(false, "n_tokens >= 5");
    return false;
  }
  const std::string& ln = tokens[1];
  if (ln.size() < 5) {
    ASERCION_TEXTO(false, "len_LN >= 5");
    return false;
  }
  std::size_t fin_clase = ln.size();
  while (fin_clase > 0 && std::isdigit(static_cast<unsigned char>(ln[fin_clase - 1])) != 0) --fin_clase;
  // There must be at least one final digit and four characters before it, or the substr calls
  // below would start before the text.
  if (fin_clase == ln.size() || fin_clase < 4) {
    ASERCION_TEXTO(false, "isdigit (p_LN[ind_LN])");
    return false;
  }
  const std::string inst = ln.substr(fin_clase);
  const std::string clase = ln.substr(fin_clase - 4, 4);
  const std::string prefijo = ln.substr(0, fin_clase - 4);

  xpath = "IED/AccessPoint/Server/LDevice/LN[";
  // In XPath, @prefix='' does not match a node that lacks the attribute, so an empty prefix adds
  // no test.
  if (!prefijo.empty()) xpath += "@prefix='" + prefijo + "' and ";
  xpath += "@lnClass='" + clase + "' and @inst='" + inst + "']";
  xpath += "/DOI[@name='" + tokens[3] + "']";
  // Takes the names between the DOI and the last token; a path of five tokens has none.
  for (std::size_t i = 4; i + 1 < n_tokens; ++i) xpath += "/SDI[@name='" + tokens[i] + "']";
  xpath += "/DAI[@name='" + tokens[n_tokens - 1] + "']";
  if (partes != nullptr) {
    partes->insert(partes->end(), {"LDevice", prefijo, clase, inst});
    partes->insert(partes->end(), tokens.begin() + 3, tokens.end());
  }
  return true;
}

bool ConvierteTextoAValorCID(const LOGICAL_DEVICE* p_LD, std::string& salida, const char* texto, int32_t indice) {
  const ENTRADA_FILESET* e = Entrada(p_LD, indice);
  if (e == nullptr || texto == nullptr) return false;
  const std::string conversion = Campo(e->conversion);
  const std::string t = texto;
  if (conversion == "CONVERTMAGTOINTID") {
    // The prefixed hexadecimal form is tried first and needs no lookup in the device.
    if (HexTrasPrefijo(t, "0800", salida)) return true;
    if (Contiene(t, "0C") && t.size() > 2) {
      for (int32_t i = 0; p_LD->p_rec_mags != nullptr && i < p_LD->n_rec_mags; ++i) {
        if (Campo(p_LD->p_rec_mags[i].identificador) == t) {
          salida = Formato("%d", p_LD->p_rec_mags[i].num_univ);
          break;
        }
      }
      // True even when no magnitude matched, with salida untouched: the caller should pass it
      // empty to tell the two cases apart.
      return true;
    }
    return false;
  }
  if (conversion == "CONVERTSIGNALTOINTID") {
    if (HexTrasPrefijo(t, "0000", salida) || HexTrasPrefijo(t, "0400", salida)) return true;
    if (Contiene(t, "04") && t.size() >= 5) {
      if (const REC_SEN* s = BuscaSenialPorAcronimo(p_LD, t.c_str())) salida = Formato("%d", s->num_sen_univ);
      return true;
    }
    return false;
  }
  return false;
}

bool ConvierteValorATextoCID(const LOGICAL_DEVICE* p_LD, std::string& salida, const char* valor, int32_t indice) {
  const ENTRADA_FILESET* e = Entrada(p_LD, indice);
  if (e == nullptr || valor == nullptr) return false;
  const std::string conversion = Campo(e->conversion);
  // Handled before the integer parse below, which would drop the decimals.
  if (conversion == "SETFLOATNUMDEC") {
    TextoFloatCorto(salida, static_cast<float>(TextoADecimal(valor)));
    return true;
  }
  const int32_t numero = static_cast<int32_t>(std::strtol(valor, nullptr, 10));
  if (conversion == "CONVERTMAGTOINTID") {
    if (const REC_MAG* m = BuscaMagnitudPorNumUniv(p_LD, numero)) salida = Campo(m->identificador);
    return true;
  }
  if (conversion == "CONVERTSIGNALTOINTID" || conversion == "CONVERTMULTISIGUID") {
    if (const REC_SEN* s = BuscaSenialPorNumUniv(p_LD, numero)) salida = Campo(s->acronimo);
    return true;
  }
  return false;
}

bool EscribeCSVparaCID(LOGICAL_DEVICE* p_LD, const char* path, bool diagnostico) {
  if (p_LD == nullptr || path == nullptr) return false;
  TrazaPrintf("path_csv=%s", path);
  const std::string almohadillas = std::string(108, '#') + kFinLinea;
  std::string csv = almohadillas;
  csv += platform::Utf8ToCp1252(
      Formato("# %-57s, nºtabla, %-22s, acrónimo en Setara", "Path en CSV", "valor en formato CID"));
  csv += kFinLinea;
  csv += almohadillas;

  int32_t med_usuario = 0, sen_usuario = 0;
  DameRangoMagnitudesUsuario(p_LD, &med_usuario, nullptr);
  DameRangoSenialesUsuario(p_LD, &sen_usuario, nullptr);
  int32_t lineas = 0;
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  for (int32_t i = 0; raiz != nullptr && raiz->lista.p_elems != nullptr && i < raiz->lista.num_elems; ++i) {
    const ELEM_AGR& e = raiz->lista.p_elems[i];
    if (e.tipo != D_AJUSTE) continue;
    auto* a = static_cast<NODO_AJUSTE*>(e.p);
    if (a->p_cid_tk == nullptr) continue;
    const std::string path_cid = a->p_cid_tk->PathEnCsvCID;
    const bool solo_activa = path_cid.find("$SP$") != std::string::npos;
    bool primera = true;
    for (int32_t t : TablasAEscribir(p_LD, a, solo_activa)) {
      // A table whose bit is not set in bits_valor_PC gets no line; the range test keeps the shift
      // within 32 bits.
      if (t < 0 || t >= 32 || ((a->bits_valor_PC >> t) & 1u) == 0) continue;
      std::string valor;
      if (!ConvierteValorAjusteACID(valor, a, t)) continue;
      // Magnitude and signal numbers are renumbered through NumeroACID, which is given the first
      // user number of their kind.
      if (a->tipo_aj == DDWORDENUM_MED || a->tipo_aj == DDWORDENUM_SEN) {
        const int32_t primero = a->tipo_aj == DDWORDENUM_MED ? med_usuario : sen_usuario;
        valor = Formato("%d", NumeroACID(p_LD, a->tipo_aj, static_cast<int32_t>(std::atol(valor.c_str())), primero));
      }
      // Written just before the setting's first line, so a setting whose tables are all skipped
      // leaves no heading.
      if (diagnostico && primera) {
        std::string xpath;
        CreaXPathSCL(xpath, path_cid.c_str(), nullptr);
        csv += kFinLinea;
        csv += platform::Utf8ToCp1252(Formato("# %s, %s", xpath.c_str(), RutaAjuste(a).c_str()));
        csv += kFinLinea;
      }
      primera = false;
      // A "$SP$" path already stands for the active table, so its table column is 0.
      csv += LineaValor(path_cid, solo_activa ? 0 : t, valor, Campo(a->acro_aju));
      ++lineas;
    }
  }
  const ADIC_ATABLAACTIVA* r = RegistroTablaActiva(p_LD);
  // The table is written counting from one: an eco_PC of 0 goes out as 1, with -1 in the table
  // column.
  if (r != nullptr && r->p_cid_tk != nullptr && r->eco_rele != -1) {
    csv += LineaValor(r->p_cid_tk->PathEnCsvCID, -1, Formato("%d", r->eco_PC + 1), "ID_TABLAACTIVA");
    ++lineas;
  }

  if (!platform::ReplaceFileContents(path, csv)) {
    // Saved at once, since the calls that follow may change errno.
    const int error = errno;
    if (MensajeSiSoloLectura(path, error)) return false;
    MensajeBox(TraduceFormato("No se pueden salvar los ajustes para el CID\n(no se puede escribir en %s)"), path);
    ErrorVerbose(error, __FILE__, __LINE__, false);
    return false;
  }
  // The file is already written, with its header alone, so this warns the user but still answers
  // true.
  if (lineas == 0) MensajeBox("%s", Traduce("Ningún ajuste cumple las condiciones de exportación"));
  return true;
}
