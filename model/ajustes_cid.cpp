/*
 * Fills a device's settings from the CSV that a CID tool writes, and maps magnitude and signal
 * numbers between the program's numbering and the CID one. LeeAjustesDesdeCSVdeCID puts defaults
 * in first, then LeeCSVdeCID goes through the lines, each bound for the active table record or for
 * a setting found by its acronym. A setting's line first creates or confirms its CID record, whose
 * conversion code then decides how the value becomes text and, by the setting's type, bytes in the
 * PC copy. The CSV reader holds one current line as shared state, so its fields must be taken
 * before the next line is read.
 */
#include "model/ajustes_cid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/lector_csv.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "model/cid_tk.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/reglas_ajuste.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/read_regular.h"
#include "platform/text_encoding.h"

namespace {

// Null until FijaLectorFileSetCID is called; while it is null, an XML input leaves the settings at
// their defaults.
LectorFileSetCID g_lector_fileset = nullptr;

// The acronym that sends a line to LineaTablaActiva instead of the search for a setting.
constexpr const char* kTablaActiva = "ID_TABLAACTIVA";

// Widths the tool's fields are cut to, in the file's bytes, terminator
// included.
constexpr int kAnchoPath = 256;
constexpr int kAnchoTabla = 32;
constexpr int kAnchoValor = 64;
constexpr int kAnchoAcronimo = 128;
// Serves two fields, the conversion code and the parameter count.
constexpr int kAnchoCodigo = 32;
constexpr int kAnchoParametro = 64;

// The range is tested first because shifting a 32-bit value by a negative amount or by 32 or more
// is undefined. Table 32 and above therefore read as a clear bit.
bool Bit(uint32_t bits, int32_t t) {
  return t >= 0 && t < 32 && ((bits >> t) & 1u) != 0;
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
int32_t Satura32(long long v) {
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The integer a text starts with, as atoi reads it, kept within 32 bits.
int32_t Entero(const char* texto) {
  // A text with no leading number gives 0, so an empty field counts as 0.
  return Satura32(std::strtoll(texto, nullptr, 10));
}

// Lowest byte first whatever the host's order: 0x1234 in 2 bytes is written 34 12. Bits above the
// bytes asked for are dropped.
void EscribeLE(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The records the reader creates are its own; they go as they came.
CID_TK* NuevoCid() {
  // Set on each creation, so that the release function is a delete matching the new below.
  FijaLiberadorCid([](CID_TK* p) { delete p; });
  return new CID_TK;
}

// N comes from the array itself. Cutting to N - 1 bytes is what lets the copy of size + 1,
// terminator included, fit.
template <std::size_t N>
void CopiaCorta(char (&destino)[N], const std::string& texto) {
  std::string t = texto;
  platform::TruncateUtf8Bytes(t, N - 1);
  std::memcpy(destino, t.c_str(), t.size() + 1);
}

// One field of the line read: cleaned, cut to its width in the file's bytes,
// then taken into the program's text (UTF-8 or Windows-1252 on disk).
std::string CampoLimpio(int indice, int ancho) {
  // A field the line lacks comes back as an empty string, so callers need no null check.
  char* campo = CampoCSV(indice);
  if (campo == nullptr) return std::string();
  LimpiaCadena(ancho, campo);
  return platform::FileTextToUtf8(campo);
}

// A null value still lets the line create its CID record; only the value is left alone.
bool EsNulo(const std::string& valor) {
  return CompararSinMayusculas(valor.c_str(), "null") == 0;
}

// Codes whose records carry parameters.
bool ConParametros(int32_t func_conv) {
  // For the other codes the count is stored and compared, but no parameter fields are read and the
  // count is not held against the length of the line.
  return func_conv == 1 || func_conv == 7 || func_conv == 8;
}

// The tool's paths address a data attribute through at least five levels
// (device, node, constraint, object, attribute).
bool PathCompleto(const std::string& path) {
  // Counts runs of characters between separators, so doubled, leading or trailing separators add
  // nothing: "A/B$C$D$E" has 5 levels, "A//B" has 2.
  int tokens = 0;
  bool en_token = false;
  for (char c : path) {
    const bool separador = c == '/' || c == '$';
    if (!separador && !en_token) ++tokens;
    en_token = !separador;
  }
  return tokens >= 5;
}

// Null when the device has no active table setting, or when that setting has no such record.
ADIC_ATABLAACTIVA* RegistroTablaActiva(LOGICAL_DEVICE* p_LD) {
  if (p_LD->p_acc_tabla_activa == nullptr) return nullptr;
  return p_LD->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva;
}

// Applies to SES_PROCOME30 sessions and is skipped silently in others. The table field must be
// exactly the text "-1", and a second such line is refused because the record already hangs from
// the setting.
void LineaTablaActiva(LOGICAL_DEVICE* p_LD, const std::string& path, const std::string& tabla,
                      const std::string& valor) {
  if (DameTipoSesionLD(p_LD) != SES_PROCOME30) return;
  ADIC_ATABLAACTIVA* a = RegistroTablaActiva(p_LD);
  if (a == nullptr) {
    ASERCION_TEXTO(false, "p_adic_ATablaActiva != NULL");
    return;
  }
  if (tabla != "-1") {
    ASERCION_TEXTO(false, "n_tabla == -1");
    return;
  }
  if (a->p_cid_tk != nullptr) {
    ASERCION_TEXTO(false, "p_adic_ATablaActiva->p_cid_tk == NULL");
    return;
  }
  CID_TK* cid = NuevoCid();
  CopiaCorta(cid->PathEnCsvCID, path);
  a->p_cid_tk = cid;
  // Set before the value is looked at, so a null or out-of-range value leaves -1, no table.
  a->datos_CID = -1;
  if (!EsNulo(valor)) {
    // This value counts tables from 1 and the program from 0: "3" gives 2, which needs at least 3
    // tables. A text without a number gives -1 and falls out of range.
    const int32_t t = Entero(valor.c_str()) - 1;
    const bool en_rango = t >= 0 && t < p_LD->n_tablas;
    ASERCION_TEXTO(en_rango, "datos_CID >= 0 && datos_CID < pLD->n_tablas");
    // A table the device does not have is no table at all.
    if (en_rango) a->datos_CID = t;
  }
  a->tabla_normalizada = false;
}

// The CID record of a setting from one line, or the one it has when the
// line agrees with it; null (reported) when the line cannot be taken.
CID_TK* RegistroDeLinea(NODO_AJUSTE* p_ajuste, const std::string& path, int32_t func_conv,
                        long long num_parametros, int n_campos) {
  // A setting with tables can have a line per table, all sharing one record. The first line
  // creates it; later ones must repeat its path, code and parameter count. The parameters
  // themselves are not compared, and those of the first line stay.
  if (p_ajuste->p_cid_tk != nullptr) {
    CID_TK* cid = p_ajuste->p_cid_tk;
    if (path != cid->PathEnCsvCID) {
      MensajeBox("PathEnCsvCID=%s\np_ajuste->p_cid_tk->PathEnCsvCID=%s", path.c_str(), cid->PathEnCsvCID);
      ASERCION_TEXTO(false, "strcmp(PathEnCsvCID, p_ajuste->p_cid_tk->PathEnCsvCID) == 0");
      return nullptr;
    }
    if (func_conv != cid->func_conv) {
      ASERCION_TEXTO(false, "func_conv == p_ajuste->p_cid_tk->func_conv");
      return nullptr;
    }
    if (num_parametros != cid->num_parametros) {
      ASERCION_TEXTO(false, "num_parametros == p_ajuste->p_cid_tk->num_parametros");
      return nullptr;
    }
    return cid;
  }
  if (func_conv < -1 || func_conv > 8) {
    ASERCION_TEXTO(false, "func_conv >= -1 && func_conv <= 8");
    return nullptr;
  }
  const bool parametros = ConParametros(func_conv);
  // Fields 0 to 5 are fixed and the parameters start at field 6, so a line of 9 fields can carry
  // at most 3. A negative count passes this test and is refused by the next one.
  if (parametros && num_parametros > n_campos - 6) {
    ASERCION_TEXTO(false, "6 + num_parametros <= n_fields");
    return nullptr;
  }
  // The upper bound keeps the narrowing to 32 bits below from changing the count.
  if (num_parametros < 0 || num_parametros > INT32_MAX) {
    ASERCION_TEXTO(false, "num_parametros >= 0");
    return nullptr;
  }
  CID_TK* cid = NuevoCid();
  CopiaCorta(cid->PathEnCsvCID, path);
  cid->func_conv = func_conv;
  cid->num_parametros = static_cast<int32_t>(num_parametros);
  for (int i = 0; parametros && i < num_parametros; ++i) cid->parametros.push_back(CampoLimpio(6 + i, kAnchoParametro));
  // Attached only after every check has passed, so a refused line leaves the setting without a
  // record and a later line can still give it one.
  p_ajuste->p_cid_tk = cid;
  return cid;
}

// Checks go from the acronym to the table and then the CID record, and the first failure drops the
// line with the setting's value untouched.
void LineaAjuste(LOGICAL_DEVICE* p_LD, int32_t linea, const std::string& path, const std::string& tabla,
                 const std::string& valor, const std::string& acro, int n_campos, int32_t med_usuario,
                 int32_t sen_usuario) {
  NODO_AJUSTE* p_ajuste = BuscaAjustePorAcronimo(acro.c_str(), p_LD->p_grp_ajs);
  if (p_ajuste == nullptr) {
    TrazaPrintf("%s: no existe el ajuste!!", acro.c_str());
    return;
  }
  const int32_t n_tabla = Entero(tabla.c_str());
  // Tables count from 0 here, unlike the value of the active table line. A setting without tables
  // takes only table 0, which is also what an empty field reads as.
  if (p_ajuste->tiene_tablas) {
    if (n_tabla < 0 || n_tabla >= p_LD->n_tablas) {
      ASERCION_TEXTO(false, "n_tabla >= 0 && n_tabla < pLD->n_tablas");
      return;
    }
  } else if (n_tabla != 0) {
    ASERCION_TEXTO(false, "n_tabla == 0");
    return;
  }
  const int32_t func_conv = Entero(CampoLimpio(4, kAnchoCodigo).c_str());
  // Kept in 64 bits so that a huge count reaches RegistroDeLinea as it is and is refused there,
  // not clamped into a valid one.
  const long long num_parametros = std::strtoll(CampoLimpio(5, kAnchoCodigo).c_str(), nullptr, 10);
  if (RegistroDeLinea(p_ajuste, path, func_conv, num_parametros, n_campos) == nullptr) return;

  // The status text changes only on lines whose number is a multiple of 20, so showing progress
  // does not cost a call per line.
  if (linea % 20 == 0) TextoEstado(-1, -1, p_ajuste->acro_aju);
  // Comes after the record is made: a setting with a null value still gets its path and code, and
  // keeps the value it had.
  if (EsNulo(valor)) return;
  std::string texto = valor;
  if (p_ajuste->tipo_aj == DDWORDENUM_MED || p_ajuste->tipo_aj == DDWORDENUM_SEN) {
    // Magnitude and signal numbers are brought to the program's numbering first; the result goes
    // on as text through the same conversion code as other values.
    const int32_t primero = p_ajuste->tipo_aj == DDWORDENUM_MED ? med_usuario : sen_usuario;
    texto = Formato("%d", NumeroDesdeCID(p_LD, p_ajuste->tipo_aj, Entero(valor.c_str()), primero));
  }
  ConvierteValorDeCSVdeCID(texto.c_str(), p_ajuste, n_tabla);
}

// Every setting of the device to its default, in every table.
void ValoresPorDefecto(LOGICAL_DEVICE* p_LD) {
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  if (raiz == nullptr) return;
  MarcaSeleccionAjustes(p_LD, nullptr, true);
  MarcaAjustesGrupo(raiz, 0);
  ASERCION_TEXTO(raiz->lista.num_elems > 0, "num_elems > 0");
  // Walks the root's own list and takes only the elements that are settings and were left selected
  // by the marking above.
  for (int32_t i = 0; raiz->lista.p_elems != nullptr && i < raiz->lista.num_elems; ++i) {
    const ELEM_AGR& e = raiz->lista.p_elems[i];
    if (e.tipo != D_AJUSTE) continue;
    auto* a = static_cast<NODO_AJUSTE*>(e.p);
    if (!a->seleccionado) continue;
    int32_t fin = 1;
    if (a->tiene_tablas) {
      ASERCION_TEXTO(p_LD->n_tablas > 0, "n_tablas > 0");
      fin = p_LD->n_tablas;
    }
    // The range of tables is 0 to fin - 1: just table 0 without tables, and nothing at all when a
    // setting with tables belongs to a device that has none.
    if (fin > 0) PonValorPorDefecto(a, 0, fin, false, false);
  }
  // Runs once all the defaults are in place, so the conditions of a table see its complete set of
  // values. It stops at 32 tables, the width of the per-table bit masks.
  for (int32_t t = 0; t < std::min<int32_t>(p_LD->n_tablas, 32); ++t) AplicaCondicionesPorTabla(p_LD, t);
}

bool EnBlanco(const char* texto) {
  return texto == nullptr || SoloBlancos(texto);
}

// The text stored into the PC copy of the table, by the setting's type.
void AlmacenaTexto(NODO_AJUSTE* p_ajuste, int32_t n_tabla, const std::string& texto) {
  auto* p = static_cast<uint8_t*>(DamePunteroValorAjuste(p_ajuste, n_tabla, LOCAL));
  const int32_t ancho = DameTamElementoAjuste(p_ajuste);
  // Without a place in the PC copy or a width for the element, nothing is written.
  if (p == nullptr || ancho <= 0) return;
  const char* t = texto.c_str();
  switch (p_ajuste->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
    case DBYTEENUM:
      // Only the low byte is kept, so 256 would be stored as 0.
      p[0] = static_cast<uint8_t>(Entero(t));
      return;
    case DWORDENUM:
      EscribeLE(p, static_cast<uint32_t>(Entero(t)), 2);
      return;
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET:
    case DINT32:
    case DDWORDENUM_CON_UNIDBIT:
      EscribeLE(p, static_cast<uint32_t>(Entero(t)), 4);
      return;
    case DFLOAT:
    case DFLOAT_CON_FAC:
    case DFACTOR_DE_FLOAT:
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DFLOAT_CON_FAC_RG_FIX:
      EscribeRealAjuste(p, static_cast<float>(TextoADecimal(t)));
      return;
    case DOS8XASCII: {
      // The device keeps the text in Windows-1252 with its terminator.
      std::string bytes = platform::Utf8ToCp1252(texto);
      // One byte is held back for the terminator, and long_max can lower the limit further, a
      // negative one counting as 0. With a width of 16 and a long_max of 10, 10 bytes are kept.
      // The cut is made after the conversion to Windows-1252, where a character is one byte, so it
      // cannot split one.
      int32_t cabe = ancho - 1;
      if (p_ajuste->inf_adic.p_adic_OS8XAscii != nullptr) {
        cabe = std::min(cabe, std::max(p_ajuste->inf_adic.p_adic_OS8XAscii->long_max, 0));
      }
      if (bytes.size() > static_cast<std::size_t>(cabe)) bytes.resize(static_cast<std::size_t>(cabe));
      // Clearing the whole field gives the terminator and removes the tail of a longer earlier
      // text.
      std::memset(p, 0, static_cast<std::size_t>(ancho));
      std::memcpy(p, bytes.data(), bytes.size());
      return;
    }
    case DHHMM00: {
      // The number reads as hours and minutes in decimal: 1330 is stored as the bytes 13, 30, 0.
      // Conversion code 3 produces this form.
      const int32_t v = Entero(t);
      p[0] = static_cast<uint8_t>(v / 100);
      p[1] = static_cast<uint8_t>(v % 100);
      p[2] = 0;
      return;
    }
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      TextoAIP(t, p);
      return;
    case DDIR_MAC:
      TextoAMAC(t, p);
      return;
    case DBITS:
    case DMASCS:
    case DEDS:
    case DSDS:
    case DLEDS:
    case DSDSLEDS:
    case DEDS8KVE:
      // These types have no conversion from text here; the line is reported and the stored value
      // stays.
      ASERCION_TEXTO(false, "FALSE");
      return;
    default:
      MensajeFicheroLinea(__FILE__, __LINE__, "p_ajuste->tipo_aj=%d?", p_ajuste->tipo_aj);
      ASERCION_TEXTO(false, "FALSE");
      return;
  }
}

// Code 8: the option whose CID code (the parameters after the first, one per
// option) is the value, as the option's own value.
bool OpcionDeCodigoCID(std::string& texto, NODO_AJUSTE* a, const CID_TK* cid, const char* valor) {
  if (cid->parametros.empty()) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  // Parameter 0 is the number of options and the codes follow from parameter 1. With parameters 3,
  // 10, 20, 30 and the value 20, the match is option 1, and the text becomes that option's valor.
  const int32_t num_ops_61850 = Entero(cid->parametros[0].c_str());
  int32_t num_ops = 0;
  const OPCION_ENUM* ops = nullptr;
  switch (a->tipo_aj) {
    case DBOOL:
      // A DBOOL has no option table, so ops stays null and the position of the matching code, 0 or
      // 1, is itself the value.
      num_ops = 2;
      if (num_ops_61850 != 2) {
        MensajeAviso(true, 0xFFFFFFFFu, __FILE__, __LINE__, "\"%s\"  PRP!=CSV:  2!=%d", a->acro_aju, num_ops_61850);
        ASERCION_TEXTO(2 <= num_ops_61850, "2 == num_ops_61850");
      }
      break;
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM: {
      const ADIC_ENUM* r = a->inf_adic.p_adic_dword_enum;
      if (r == nullptr) return false;
      num_ops = r->num_ops;
      ops = r->p_ops_enum;
      // A different count is reported but does not stop the search, which covers the options both
      // sides have.
      if (num_ops_61850 != num_ops) {
        MensajeAviso(true, 0xFFFFFFFFu, __FILE__, __LINE__, "\"%s\"  PRP!=CSV:  %d!=%d", a->acro_aju, num_ops,
                     num_ops_61850);
        ASERCION_TEXTO(num_ops_61850 >= num_ops, "num_ops_61850 >= num_ops");
      }
      break;
    }
    case DBITS:
      TrazaPrintf("\tError (I->Z), tipo_aj DBITS (%d)\n", a->tipo_aj);
      ASERCION_TEXTO(false, "FALSE");
      return false;
    case DBITSIMPLE:
      TrazaPrintf("\tError (I->Z), tipo_aj DBITSIMPLE (%d)\n", a->tipo_aj);
      ASERCION_TEXTO(false, "FALSE");
      return false;
    default:
      TrazaPrintf("\tError (I->Z), tipo_aj DESCONOCIDO (%d)\n", a->tipo_aj);
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
  const int32_t codigo = Entero(valor);
  // Only the codes the line carries can match.
  const int32_t hay = std::min<int32_t>(num_ops, static_cast<int32_t>(cid->parametros.size()) - 1);
  // The first match wins, so a repeated code gives the earlier option.
  for (int32_t i = 0; i < hay; ++i) {
    if (Entero(cid->parametros[static_cast<std::size_t>(i) + 1].c_str()) != codigo) continue;
    if (ops == nullptr) {
      texto = Formato("%d", i);
    } else {
      texto = Formato("%d", ops[i].valor);
    }
    return true;
  }
  // No option has this code: it is reported, and the false answer makes the caller keep the
  // setting's present value.
  MensajeBox("acronimo=%s, p_texto_aj=%s", a->acro_aju, valor);
  ASERCION_TEXTO(false, "FALSE");
  return false;
}

// A number of the text, and nothing else; infinities and NaN are no value.
bool LeeNumero(const char* texto, double* v) {
  const char* fin = texto;
  *v = TextoADecimal(texto, &fin);
  // An end pointer still at the start means no number was read, which tells that case from a real
  // 0.
  return fin != texto && std::isfinite(*v);
}

}  // namespace

// True only when the program object exists, which is why LeeAjustesDesdeCSVdeCID can use that
// object without another null test.
bool HerramientaCIDActiva() {
  const TarsyFendral* f = TarsyFendralPrograma();
  return f != nullptr && f->EsParametrosCompletos() != 0;
}

// Holds one reader at a time: a new call replaces the last, and null removes it.
void FijaLectorFileSetCID(LectorFileSetCID lector) {
  g_lector_fileset = lector;
}

// The first record marked 'Z' gives both numbers; 511 and 255 stand when there is none or the
// device is null. Either output may be null if the caller does not want it.
void DameRangoMagnitudesUsuario(const LOGICAL_DEVICE* p_LD, int32_t* num_univ, int32_t* num_part) {
  int32_t univ = 511, part = 255;
  for (int32_t i = 0; p_LD != nullptr && p_LD->p_rec_mags != nullptr && i < p_LD->n_rec_mags; ++i) {
    if (p_LD->p_rec_mags[i].mod_arg == 'Z') {
      univ = p_LD->p_rec_mags[i].num_univ;
      part = p_LD->p_rec_mags[i].num_part;
      break;
    }
  }
  if (num_univ != nullptr) *num_univ = univ;
  if (num_part != nullptr) *num_part = part;
}

// Same search over the signal records, with 32767 and 2047 when none is marked 'Z'.
void DameRangoSenialesUsuario(const LOGICAL_DEVICE* p_LD, int32_t* num_univ, int32_t* num_part) {
  int32_t univ = 32767, part = 2047;
  for (int32_t i = 0; p_LD != nullptr && p_LD->p_rec_sens != nullptr && i < p_LD->n_rec_sens; ++i) {
    if (p_LD->p_rec_sens[i].clase_sen == 'Z') {
      univ = p_LD->p_rec_sens[i].num_sen_univ;
      part = p_LD->p_rec_sens[i].num_sen_part;
      break;
    }
  }
  if (num_univ != nullptr) *num_univ = univ;
  if (num_part != nullptr) *num_part = part;
}

// Numbers from the universal offset up are user ones and move by a fixed distance: with offset
// 1000 and base 200, 1005 becomes 205. Those below it, and the first user number, are looked up in
// the device's records instead, and one not found comes back unchanged. Types other than magnitude
// and signal pass through.
int32_t NumeroACID(const LOGICAL_DEVICE* p_LD, int32_t tipo_aj, int32_t valor, int32_t primero_usuario) {
  if (p_LD == nullptr || (tipo_aj != DDWORDENUM_MED && tipo_aj != DDWORDENUM_SEN)) return valor;
  const bool mag = tipo_aj == DDWORDENUM_MED;
  const int32_t offset = mag ? p_LD->UserSA_UniversalOffset : p_LD->UserSD_UniversalOffset;
  const int32_t base = mag ? p_LD->dir_com_mags : p_LD->dir_com_sens;
  if (valor < offset || valor == primero_usuario) {
    if (mag) {
      const REC_MAG* m = BuscaMagnitudPorNumUniv(p_LD, valor);
      return m != nullptr ? m->num_part : valor;
    }
    const REC_SEN* s = BuscaSenialPorNumUniv(p_LD, valor);
    return s != nullptr ? s->num_sen_part : valor;
  }
  // Added in 64 bits and then clamped, since the sum may not fit in 32.
  return Satura32(static_cast<long long>(valor) + base - offset);
}

// The way back from NumeroACID: with offset 1000 and base 200, 205 becomes 1005. The limit tested
// is the base, as the value is in the CID numbering here, and the records are searched by their
// particular number, the first match giving the universal one.
int32_t NumeroDesdeCID(const LOGICAL_DEVICE* p_LD, int32_t tipo_aj, int32_t valor, int32_t primero_usuario) {
  if (p_LD == nullptr || (tipo_aj != DDWORDENUM_MED && tipo_aj != DDWORDENUM_SEN)) return valor;
  const bool mag = tipo_aj == DDWORDENUM_MED;
  const int32_t offset = mag ? p_LD->UserSA_UniversalOffset : p_LD->UserSD_UniversalOffset;
  const int32_t base = mag ? p_LD->dir_com_mags : p_LD->dir_com_sens;
  if (valor < base || valor == primero_usuario) {
    if (mag) {
      for (int32_t i = 0; p_LD->p_rec_mags != nullptr && i < p_LD->n_rec_mags; ++i) {
        if (p_LD->p_rec_mags[i].num_part == valor) return p_LD->p_rec_mags[i].num_univ;
      }
    } else {
      for (int32_t i = 0; p_LD->p_rec_sens != nullptr && i < p_LD->n_rec_sens; ++i) {
        if (p_LD->p_rec_sens[i].num_sen_part == valor) return p_LD->p_rec_sens[i].num_sen_univ;
      }
    }
    return valor;
  }
  return Satura32(static_cast<long long>(offset) + valor - base);
}

// Needs a valid table, a value already present in the PC copy and a CID record. Any failure
// returns before AlmacenaTexto, so the setting keeps its value.
void ConvierteValorDeCSVdeCID(const char* valor, NODO_AJUSTE* p_ajuste, int32_t n_tabla) {
  if (p_ajuste == nullptr || valor == nullptr) return;
  if (p_ajuste->tiene_tablas) {
    const int32_t n_tablas = p_ajuste->p_LD != nullptr ? p_ajuste->p_LD->n_tablas : 0;
    ASERCION_TEXTO(n_tabla >= 0, "n_tabla >= 0");
    ASERCION_TEXTO(n_tabla < n_tablas, "n_tabla < p_ajuste->p_LD->n_tablas");
    if (n_tabla < 0 || n_tabla >= n_tablas) return;
  } else if (n_tabla != 0) {
    ASERCION_TEXTO(false, "n_tabla == 0");
    return;
  }
  // A setting without tables uses bit 0, its table being 0. The table must have its bit set in
  // bits_valor_PC and clear in bits_inv.
  if (!Bit(p_ajuste->bits_valor_PC, n_tabla) || Bit(p_ajuste->bits_inv, n_tabla)) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  const CID_TK* cid = p_ajuste->p_cid_tk;
  if (cid == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste->p_cid_tk != NULL");
    return;
  }
  std::string texto;
  switch (cid->func_conv) {
    // These codes take the value as it is written, with no arithmetic.
    case -1:
    case 0:
    case 2:
    case 4:
    case 5:
      texto = valor;
      break;
    case 1: {
      double v = 0, divisor = 0;
      if (cid->parametros.empty() || !LeeNumero(valor, &v) || !LeeNumero(cid->parametros[0].c_str(), &divisor)) {
        return;
      }
      // A zero divisor gives no value: the setting keeps the one it has.
      if (static_cast<float>(divisor) == 0.0f) return;
      // Divided in single precision: 1500 over 1000 gives the text "1.500000". A quotient too
      // large for a float is not finite and is dropped by the next test.
      const double cociente = static_cast<float>(v) / static_cast<float>(divisor);
      if (!std::isfinite(cociente)) return;
      texto = Formato("%f", cociente);
      break;
    }
    case 3: {
      if (p_ajuste->tipo_aj != DHHMM00) {
        ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DHHMM00");
        return;
      }
      const int32_t minutos = Entero(valor);
      if (minutos < 0 || minutos > 3600) {
        ASERCION_TEXTO(false, "valor <= 3600");
        return;
      }
      // Minutes become hours times 100 plus the minutes left: 810 gives 13 * 100 + 30 = 1330,
      // which AlmacenaTexto splits back into 13 and 30.
      texto = Formato("%d", minutos / 60 * 100 + minutos % 60);
      break;
    }
    case 6:
      // The file's value is one above the program's: "5" becomes "4.000000", and integer types
      // read the 4 and stop at the decimal point.
      texto = Formato("%lf", TextoADecimal(valor) - 1);
      break;
    case 8:
      if (!OpcionDeCodigoCID(texto, p_ajuste, cid, valor)) return;
      break;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return;
  }
  AlmacenaTexto(p_ajuste, n_tabla, texto);
}

// Returns the number of lines read, skipped and refused ones included; a bad line never ends the
// reading. The file stays open for the caller to close.
int32_t LeeCSVdeCID(LOGICAL_DEVICE* p_LD, std::FILE* fichero) {
  if (p_LD == nullptr || fichero == nullptr) return 0;
  int32_t med_usuario = 0, sen_usuario = 0;
  // Only the particular numbers are needed, because NumeroDesdeCID compares them with values in
  // the CID numbering.
  DameRangoMagnitudesUsuario(p_LD, nullptr, &med_usuario);
  DameRangoSenialesUsuario(p_LD, nullptr, &sen_usuario);
  int32_t linea = 0;
  while (LeeLineaCSV(fichero) != nullptr) {
    ++linea;
    const int n_campos = NumCamposCSV();
    if (n_campos == 0) continue;
    std::string path = CampoLimpio(0, kAnchoPath);
    // A file saved as UTF-8 by a Windows editor starts with its byte order mark.
    if (linea == 1 && path.rfind("\xEF\xBB\xBF", 0) == 0) path.erase(0, 3);
    // A blank line is one empty field and is skipped silently. An empty path followed by more
    // fields goes on and is reported as an incomplete path.
    if (path.empty() && n_campos == 1) continue;
    if (!path.empty() && path[0] == '#') continue;
    // The six fixed fields are path, table, value, acronym, conversion code and parameter count;
    // parameters, if any, come after them.
    if (n_campos < 6) {
      TrazaPrintf("CSV CID, línea %d: %d campos", linea, n_campos);
      ASERCION_TEXTO(false, "n_fields >= 6");
      continue;
    }
    if (!PathCompleto(path)) {
      TrazaPrintf("CSV CID, línea %d: path %s", linea, path.c_str());
      ASERCION_TEXTO(false, "n_tokens >= 5");
      continue;
    }
    const std::string tabla = CampoLimpio(1, kAnchoTabla);
    const std::string valor = CampoLimpio(2, kAnchoValor);
    const std::string acro = CampoLimpio(3, kAnchoAcronimo);
    if (acro == kTablaActiva) {
      LineaTablaActiva(p_LD, path, tabla, valor);
    } else {
      LineaAjuste(p_LD, linea, path, tabla, valor, acro, n_campos, med_usuario, sen_usuario);
    }
  }
  // Asked before LiberaCSV lets go of the reader's state. The loop ends the same way at the end of
  // the file and when memory runs out, so this flag is what tells them apart.
  const bool sin_memoria = FaltaMemoriaCSV();
  LiberaCSV();
  if (sin_memoria) TrazaPrintf("CSV CID: lectura cortada en la línea %d", linea);
  return linea;
}

void LeeAjustesDesdeCSVdeCID(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return;
  // Written on every call, so a load without the CID tool also clears the mark of an earlier one.
  p_LD->leidos_ajustes_cid = HerramientaCIDActiva();
  if (!p_LD->leidos_ajustes_cid) return;
  const TarsyFendral* f = TarsyFendralPrograma();
  ASERCION_TEXTO(f->GetPerfilCSV() != nullptr, "p_fendral->GetPerfilCSV() != NULL");
  TextoEstado(-1, -1, Traduce("Reading data from iec_CSV 1"));
  // Done before the paths are examined: settings the file does not mention, or all of them if it
  // cannot be read, end with their defaults.
  ValoresPorDefecto(p_LD);

  const char* entrada = f->GetCSVCID2Tarsy();
  const char* salida = f->GetCSVTarsy2CID();
  // The two paths come together or not at all. With neither, the load ends with the defaults and
  // no error.
  if ((entrada == nullptr) != (salida == nullptr)) {
    ASERCION_TEXTO(false, "(path_in == NULL) == (path_out == NULL)");
    return;
  }
  if (entrada == nullptr) return;
  ASERCION_TEXTO(!EnBlanco(entrada), "path_in[0] != 0");
  ASERCION_TEXTO(!EnBlanco(salida), "path_out[0] != 0");
  if (EnBlanco(entrada) || EnBlanco(salida)) return;
  TrazaPrintf("CSV CID entrada=%s", entrada);
  TrazaPrintf("CSV CID salida=%s", salida);
  // Set before the file is opened, so it stays true even when the opening fails.
  p_LD->ajustes_pendientes_cid = true;

  if (std::strstr(entrada, ".xml") != nullptr || std::strstr(salida, ".XML") != nullptr) {
    if (g_lector_fileset != nullptr) g_lector_fileset(p_LD, entrada);
    return;
  }
  std::FILE* fichero = platform::OpenRegularFileForReading(entrada, "rb");
  if (fichero == nullptr) {
    TrazaPrintf("CSV CID: no se puede abrir %s", entrada);
    return;
  }
  LeeCSVdeCID(p_LD, fichero);
  std::fclose(fichero);
}
