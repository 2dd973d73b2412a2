/*
 * Reads the type-specific tail of a setting's description from a profile text into a heap record,
 * with one reader per layout. LeeInfoAdicAjustePrc takes the separator, picks the reader by
 * setting type and hands the finished record over in inf->p; LiberaDescriptorAjustePrc frees it by
 * the same type. Every reader stores its record in p before reading, so a failure at any point
 * leaves the dispatcher something to release. The linea and campo counters pass through all the
 * readers, and the mode given with a field says what comes after it: a separator, the next line,
 * or nothing consumed yet.
 */
#include "profiles/descriptores_ajuste.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/avisos.h"
#include "core/servicios_sesion.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "profiles/campos_perfil.h"

namespace {

constexpr float kLimiteFloat = 1e9f;
// Ceiling for val_sup in LeeFloat and LeeFloatSelector; the other float fields stay within 1e9
// either side of zero.
constexpr float kMaximoFloatSup = 4294967296.0f;
constexpr float kPasoMinimo = 0.000001f;
constexpr int32_t kMaxValorOpcion = 2047;
constexpr int32_t kMaxOpciones = 500;

// Allocates n records and reports a failure with the text given. The release code uses std::free
// and follows nested pointers even in half-read records, so the memory must suit std::free and
// pointers not yet assigned must be null.
template <class T>
T* Nuevo(const char* asercion, std::size_t n = 1) {
  T* p = NuevoRegistro<T>(n);
  if (p == nullptr) ASERCION_TEXTO(false, asercion);
  return p;
}

// The mode of element i of n read one after the other: a separator after each
// but the last, which ends with ultimo.
int ModoLista(int32_t i, int32_t n, int ultimo) {
  return i + 1 < n ? MODO_SEPARADOR : ultimo;
}

// The && chain fixes the order on the line: lower limit, upper limit, step, default. modo_ultimo
// applies to the default alone, because some layouts go on after it and others may end there.
bool LeeLimites(CFlujoTexto& f, LIMITES_FLOAT& lim, float maximo_sup, int modo_ultimo, int& linea, int& campo) {
  return LeeCampoDecimal(f, lim.val_inf, -kLimiteFloat, kLimiteFloat, linea, campo, MODO_SEPARADOR) &&
         LeeCampoDecimal(f, lim.val_sup, -kLimiteFloat, maximo_sup, linea, campo, MODO_SEPARADOR) &&
         LeeCampoDecimal(f, lim.incr, -kLimiteFloat, kLimiteFloat, linea, campo, MODO_SEPARADOR) &&
         LeeCampoDecimal(f, lim.val_def, -kLimiteFloat, kLimiteFloat, linea, campo, modo_ultimo);
}

// A zero or negative step becomes 0.000001. Callers take the decimals from the step before this,
// so that the raised value does not set their number.
void PasoMinimo(LIMITES_FLOAT& lim) {
  if (lim.incr < kPasoMinimo) lim.incr = kPasoMinimo;
}

// Options strictly increasing from 0 to 2047, one line each.
bool LeeOpciones(CFlujoTexto& f, OPCION_ENUM* ops, int32_t n, int& linea, int& campo) {
  int32_t minimo = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!LeeCampoEntero(f, ops[i].valor, minimo, kMaxValorOpcion, linea, campo, MODO_SEPARADOR)) return false;
    // The next value must be at least one more, which also rules out duplicates: after 5 the
    // lowest accepted is 6, and after 2047 no further option fits.
    minimo = ops[i].valor + 1;
    if (!LeeTextoTraducidoPrc(f, ops[i].texto, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
  }
  return true;
}

// A default that is not among the options is replaced by the first one, without a message: options
// 1, 3 and 7 with default 2 give 1. It has to run after the options are read, since the default
// comes before them in the text.
int32_t DefectoEnOpciones(int32_t val_def, const OPCION_ENUM* ops, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (ops[i].valor == val_def) return val_def;
  }
  return n > 0 ? ops[0].valor : val_def;
}

// Logic elements {number, text}, one line each.
bool LeeElementos(CFlujoTexto& f, OPCION_ENUM* elems, int32_t n, bool traducidos, int& linea, int& campo) {
  for (int32_t i = 0; i < n; ++i) {
    if (!LeeCampoEntero(f, elems[i].valor, 0, 255, linea, campo, MODO_SEPARADOR)) return false;
    const bool bien = traducidos ? LeeTextoTraducidoPrc(f, elems[i].texto, linea, campo, MODO_SIGUIENTE_LINEA)
                                 : LeeTextoPrc(f, elems[i].texto, linea, campo, MODO_SIGUIENTE_LINEA);
    if (!bien) return false;
  }
  return true;
}

// A count followed by that many sizes: the count is bounded by the room of
// the record as well as by the line's own limit.
bool LeeGrupos(CFlujoTexto& f, int32_t& num, int32_t* tams, int32_t minimo_num, int32_t maximo_num,
               int32_t maximo_tam, int& linea, int& campo) {
  // num is checked against the room of the caller's array before the loop writes to tams. The last
  // size also expects a separator, so the caller has to read another field from the same line.
  if (!LeeCampoEntero(f, num, minimo_num, maximo_num, linea, campo, MODO_SEPARADOR)) return false;
  for (int32_t i = 0; i < num; ++i) {
    if (!LeeCampoEntero(f, tams[i], 1, maximo_tam, linea, campo, MODO_SEPARADOR)) return false;
  }
  return true;
}

bool LeeBool(CFlujoTexto& f, void*& p, Diccionario diccionario, const char* asercion, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_BOOL_PRC>(asercion);
  // Handed out before the null test and before any field is read; from here on the caller holds
  // the record and frees it if the rest fails.
  p = r;
  if (r == nullptr) return false;
  int32_t v = 0;
  if (!LeeTextoTraducidoPrc(f, r->texto_0, linea, campo, MODO_SEPARADOR, diccionario) ||
      !LeeTextoTraducidoPrc(f, r->texto_1, linea, campo, MODO_SEPARADOR, diccionario) ||
      !LeeCampoEntero(f, v, 0, 1, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  r->val_def = static_cast<uint8_t>(v);
  return true;
}

// The first line gives the byte and bit counts; then each bit takes a line with its number, its
// name, the texts for 0 and 1, and its default.
bool LeeBits(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_BITS_PRC>("p_adic_bits != NULL");
  p = r;
  if (r == nullptr) return false;
  int32_t num_bits = 0;
  if (!LeeCampoEntero(f, r->num_bytes, 1, 100, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, num_bits, 1, 500, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  r->p_ops_0_1 = Nuevo<BIT_PRC>("p_ops_0_1 != NULL", static_cast<std::size_t>(num_bits));
  if (r->p_ops_0_1 == nullptr) return false;
  r->num_bits = num_bits;
  // Bit numbers strictly increase and stay within the bytes.
  int32_t minimo = 0;
  for (int32_t i = 0; i < num_bits; ++i) {
    BIT_PRC& b = r->p_ops_0_1[i];
    int32_t v = 0;
    // With num_bytes 2 the bit numbers run from 0 to 15. More lines than bits cannot pass: for 1
    // byte, once bit 7 is read the minimum is 8 and the maximum 7.
    if (!LeeCampoEntero(f, b.num_bit, minimo, 8 * r->num_bytes - 1, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoTraducidoPrc(f, b.texto, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoTraducidoPrc(f, b.texto_0, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoTraducidoPrc(f, b.texto_1, linea, campo, MODO_SEPARADOR) ||
        !LeeCampoEntero(f, v, 0, 1, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
    b.val_def = static_cast<uint8_t>(v);
    minimo = b.num_bit + 1;
  }
  return true;
}

// The attribute letters that may end a float setting's line.
bool LeeAtributosOpcionales(CFlujoTexto& f, uint32_t& atributos, int& linea, int& campo) {
  // Negative is an error, 1 means more text follows and 0 means none does. With 0 the attributes
  // keep the value the record already had.
  const int hay = HayParteOpcional(f, linea, campo);
  if (hay < 0) return false;
  if (hay == 1) {
    std::string texto;
    if (!LeeTextoPrc(f, texto, linea, campo, MODO_NADA)) return false;
    atributos = TextoAAtributos(texto.c_str());
  }
  return true;
}

bool LeeFloat(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_FLOAT_PRC>("p_adic_float != NULL");
  p = r;
  if (r == nullptr) return false;
  // The default is read with MODO_NADA because attribute letters may or may not follow it;
  // SaltaRestoLinea then moves past what is left of the line.
  if (!LeeLimites(f, r->lim, kMaximoFloatSup, MODO_NADA, linea, campo) ||
      !LeeAtributosOpcionales(f, r->atributos, linea, campo) || !SaltaRestoLinea(f, linea, campo)) {
    return false;
  }
  r->lim.num_decs = NumDecimales(r->lim.incr);
  PasoMinimo(r->lim);
  return true;
}

// After the factor the line may stop, or go on with a count of factor acronyms and their list,
// then a count of range acronyms and their list. Attribute letters are read only when the range
// count is present and 0. Each optional part is looked for only if the one before it was there.
bool LeeFloatFac(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_FLOAT_FAC_PRC>("p_adic_float_fac != NULL");
  p = r;
  if (r == nullptr) return false;
  if (!LeeLimites(f, r->lim, kLimiteFloat, MODO_SEPARADOR, linea, campo) ||
      !LeeCampoDecimal(f, r->factor, -kLimiteFloat, kLimiteFloat, linea, campo, MODO_NADA)) {
    return false;
  }
  const float f_aux = r->factor;
  // A factor within 0.0001 of zero is reported, yet reading goes on with it.
  ASERCION_TEXTO(f_aux > 0.0001f || f_aux < -0.0001f, "f_aux > 0.0001 || f_aux < -0.0001");
  r->lim.num_decs = NumDecimales(r->lim.incr);

  int hay = HayParteOpcional(f, linea, campo);
  if (hay < 0) return false;
  if (hay == 1) {
    if (!LeeCampoEntero(f, r->num_facs, 0, 4, linea, campo, MODO_NADA)) return false;
    // A count of 0 has no list and so no separator to take here; the next optional part is then
    // looked for right after the 0.
    if (r->num_facs > 0 && !CogeSeparador(f, linea, campo)) return false;
    for (int32_t i = 0; i < r->num_facs; ++i) {
      if (!LeeTextoPrc(f, r->acros_facs[i], linea, campo, ModoLista(i, r->num_facs, MODO_NADA))) return false;
    }
    hay = HayParteOpcional(f, linea, campo);
    if (hay < 0) return false;
    if (hay == 1) {
      if (!LeeCampoEntero(f, r->num_rangos, 0, 4, linea, campo, MODO_NADA)) return false;
      if (r->num_rangos > 0) {
        if (!CogeSeparador(f, linea, campo)) return false;
        for (int32_t i = 0; i < r->num_rangos; ++i) {
          std::string acro;
          if (!LeeTextoPrc(f, acro, linea, campo, MODO_NADA)) return false;
          if (acro.empty()) {
            MensajeLineaCampo(linea, campo, Traduce("Acrónimo vacío."));
            return false;
          }
          CopiaTextoCampo(r->acros_rangos[i], acro);
          // The last range acronym ends the line: no attributes can follow it.
          const bool bien = i + 1 < r->num_rangos ? CogeSeparador(f, linea, campo) : SaltaRestoLinea(f, linea, campo);
          if (!bien) return false;
        }
        return true;
      }
      if (!LeeAtributosOpcionales(f, r->atributos, linea, campo)) return false;
    }
  }
  return SaltaRestoLinea(f, linea, campo);
}

// Takes the largest decimal count among the four values, not just that of the step: limits 0 and
// 10, step 0.5 and default 2.25 need 2.
void DecimalesDeConjunto(LIMITES_FLOAT& lim) {
  lim.num_decs = std::max({NumDecimales(lim.val_inf), NumDecimales(lim.val_sup), NumDecimales(lim.incr),
                           NumDecimales(lim.val_def)});
  PasoMinimo(lim);
}

// The two sets of limits of a setting whose units a selector chooses, each
// with its decimals, then the two unit texts.
bool LeeLimitesYUnidades(CFlujoTexto& f, LIMITES_FLOAT (&lim)[2], char (&unids)[2][96], int& linea, int& campo) {
  // Eight numbers on one line, four per set; set 0 goes with unit text 0 and set 1 with unit text
  // 1. The separator after the second unit is there for the acronyms the callers read next.
  if (!LeeLimites(f, lim[0], kLimiteFloat, MODO_SEPARADOR, linea, campo) ||
      !LeeLimites(f, lim[1], kLimiteFloat, MODO_SEPARADOR, linea, campo)) {
    return false;
  }
  DecimalesDeConjunto(lim[0]);
  DecimalesDeConjunto(lim[1]);
  return LeeTextoPrc(f, unids[0], linea, campo, MODO_SEPARADOR) &&
         LeeTextoPrc(f, unids[1], linea, campo, MODO_SEPARADOR);
}

// Adds one acronym to the shared limits and units. The && chain stops at the first failure, and p
// already holds the record by then.
bool LeeFloatUnidBit(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_FLOAT_UNIDBIT_PRC>("p_adic_float_UNIDBIT != NULL");
  p = r;
  return r != nullptr && LeeLimitesYUnidades(f, r->lim, r->unids, linea, campo) &&
         LeeTextoPrc(f, r->acro_unid_bit, linea, campo, MODO_SIGUIENTE_LINEA);
}

// Same layout as LeeFloatUnidBit but with two acronyms, so only the second one closes the line.
bool LeeFloatUnid3Fases(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_FLOAT_UNID3FASES_PRC>("p_adic_float_UNID3FASES != NULL");
  p = r;
  return r != nullptr && LeeLimitesYUnidades(f, r->lim, r->unids, linea, campo) &&
         LeeTextoPrc(f, r->acro_selector, linea, campo, MODO_SEPARADOR) &&
         LeeTextoPrc(f, r->acro_numerado, linea, campo, MODO_SIGUIENTE_LINEA);
}

bool LeeFloatSelector(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_FLOAT_SELECTOR_PRC>("p_adic_float_selector != NULL");
  p = r;
  if (r == nullptr) return false;
  // The line allows 128 pairs; the record holds 16.
  if (!LeeLimites(f, r->lim, kMaximoFloatSup, MODO_SEPARADOR, linea, campo) ||
      !LeeTextoPrc(f, r->acro_selector, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, r->num_pares, 2, kMaxParesSelector, linea, campo, MODO_SEPARADOR)) {
    return false;
  }
  // The pairs share the line of the limits. With 3 pairs the first two texts end at a separator
  // and the third moves on to the next line.
  for (int32_t i = 0; i < r->num_pares; ++i) {
    if (!LeeCampoEntero(f, r->valores[i], 0, 128, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoPrc(f, r->textos[i], linea, campo, ModoLista(i, r->num_pares, MODO_SIGUIENTE_LINEA))) {
      return false;
    }
  }
  r->lim.num_decs = NumDecimales(r->lim.incr);
  return true;
}

bool LeeEnum(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_ENUM_PRC>("p_adic_enum != NULL");
  p = r;
  if (r == nullptr) return false;
  int32_t num_ops = 0;
  if (!LeeCampoEntero(f, r->val_def, 0, kMaxValorOpcion, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, num_ops, 1, kMaxOpciones, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  r->p_ops_enum = Nuevo<OPCION_ENUM>("p_ops_enum != NULL", static_cast<std::size_t>(num_ops));
  if (r->p_ops_enum == nullptr) return false;
  r->num_ops = num_ops;
  if (!LeeOpciones(f, r->p_ops_enum, num_ops, linea, campo)) return false;
  r->val_def = DefectoEnOpciones(r->val_def, r->p_ops_enum, num_ops);
  return true;
}

// Only the classes text and the default come from the line. p_ops_enum is not filled here, though
// the release code frees it, so whatever fills it must use memory that std::free accepts.
bool LeeEnumMed(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_ENUM_MED_PRC>("p_adic_enum_Med != NULL");
  p = r;
  if (r == nullptr) return false;
  return LeeTextoPrc(f, r->clases, linea, campo, MODO_SEPARADOR) &&
         LeeCampoEntero(f, r->val_def, 0, 60000, linea, campo, MODO_SIGUIENTE_LINEA);
}

bool LeeEnumSen(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_ENUM_SEN_PRC>("p_adic_enum_Sen != NULL");
  p = r;
  if (r == nullptr) return false;
  return LeeTextoPrc(f, r->clases_1, linea, campo, MODO_SEPARADOR) &&
         LeeTextoPrc(f, r->clases_2, linea, campo, MODO_SEPARADOR) &&
         LeeCampoEntero(f, r->val_def, 0, 60000, linea, campo, MODO_SIGUIENTE_LINEA);
}

// The first line carries both defaults, both counts, both units and the acronym; the two option
// lists follow, all of the first before any of the second.
bool LeeEnumUnidBit(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_ENUM_UNIDBIT_PRC>("p_adic_enum_UNIDBIT != NULL");
  p = r;
  if (r == nullptr) return false;
  int32_t num_ops[2] = {};
  if (!LeeCampoEntero(f, r->val_def[0], 0, kMaxValorOpcion, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, r->val_def[1], 0, kMaxValorOpcion, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, num_ops[0], 1, kMaxOpciones, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, num_ops[1], 1, kMaxOpciones, linea, campo, MODO_SEPARADOR) ||
      !LeeTextoPrc(f, r->unids[0], linea, campo, MODO_SEPARADOR) ||
      !LeeTextoPrc(f, r->unids[1], linea, campo, MODO_SEPARADOR) ||
      !LeeTextoPrc(f, r->acro_unid_bit, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  // Each list has its own strictly rising values, and its default is corrected against its own
  // options. If the second list fails, the first is still freed, since the release code covers
  // both pointers.
  for (int l = 0; l < 2; ++l) {
    r->p_ops_enum[l] = Nuevo<OPCION_ENUM>("p_ops_enum != NULL", static_cast<std::size_t>(num_ops[l]));
    if (r->p_ops_enum[l] == nullptr) return false;
    r->num_ops[l] = num_ops[l];
    if (!LeeOpciones(f, r->p_ops_enum[l], num_ops[l], linea, campo)) return false;
    r->val_def[l] = DefectoEnOpciones(r->val_def[l], r->p_ops_enum[l], num_ops[l]);
  }
  return true;
}

bool LeeOS8XAscii(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_OS8XASCII_PRC>("p_adic_OS8XAscii != NULL");
  p = r;
  if (r == nullptr) return false;
  if (!LeeCampoEntero(f, r->long_max, 2, 128, linea, campo, MODO_NADA)) return false;
  // long_max counts the terminator: 10 leaves 9 characters, indexes 0 to 8, and the zero goes at
  // 9. At the maximum of 128, copia below is exactly long enough.
  const std::size_t sitio = static_cast<std::size_t>(r->long_max - 1);
  std::memset(r->val_def, ' ', sitio);
  r->val_def[sitio] = '\0';
  const int hay = HayParteOpcional(f, linea, campo);
  if (hay < 0) return false;
  if (hay == 0) return SaltaRestoLinea(f, linea, campo);
  std::string texto;
  if (!LeeTextoPrc(f, texto, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
  // The text goes over the blanks, cut to the room before the terminator.
  char copia[128];
  CopiaTextoCampo(copia, sitio + 1, texto);
  // Copied without its terminator so that the blanks behind it survive: with long_max 10, "AB" is
  // followed by 7 blanks.
  std::memcpy(r->val_def, copia, std::strlen(copia));
  return true;
}

bool LeeHHMM(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_HHMM_PRC>("p_adic_hhmm != NULL");
  p = r;
  if (r == nullptr) return false;
  std::string texto;
  if (!LeeTextoPrc(f, texto, linea, campo, MODO_NADA)) return false;
  if (!ValidaTextoHora(texto.c_str(), false, true)) return false;
  uint8_t hora[3] = {};
  // TextoAHora works on three values; the third is dropped, as the record takes only hour and
  // minute.
  TextoAHora(texto.c_str(), hora);
  r->hora = hora[0];
  r->minuto = hora[1];
  return SaltaRestoLinea(f, linea, campo);
}

// Three levels: a line with the number of masks, then for each mask its own line followed by one
// line per bit.
bool LeeMascaras(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_MASC_PRC>("p_adic_masc != NULL");
  p = r;
  if (r == nullptr) return false;
  int32_t num = 0;
  if (!LeeCampoEntero(f, num, 1, 100, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
  r->p_masc = Nuevo<MASCARA_PRC>("p_masc != NULL", static_cast<std::size_t>(num));
  if (r->p_masc == nullptr) return false;
  // Has to be set before the loop: the release code frees bit lists only up to num_mascs, so a
  // failure in the third mask would otherwise leak those of the first two.
  r->num_mascs = num;
  for (int32_t i = 0; i < num; ++i) {
    MASCARA_PRC& m = r->p_masc[i];
    int32_t num_bits = 0;
    if (!LeeCampoEntero(f, m.numero, 1, 65535, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoTraducidoPrc(f, m.texto, linea, campo, MODO_SEPARADOR) ||
        !LeeCampoEntero(f, num_bits, 1, 100, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
    m.p_bits_prc = Nuevo<BIT_MASCARA_PRC>("p_bits_prc != NULL", static_cast<std::size_t>(num_bits));
    if (m.p_bits_prc == nullptr) return false;
    m.num_bits = num_bits;
    for (int32_t j = 0; j < num_bits; ++j) {
      if (!LeeCampoEntero(f, m.p_bits_prc[j].bit, 0, 31, linea, campo, MODO_SEPARADOR) ||
          !LeeTextoTraducidoPrc(f, m.p_bits_prc[j].texto, linea, campo, MODO_SIGUIENTE_LINEA)) {
        return false;
      }
    }
  }
  return true;
}

// The first line holds the group count and sizes, val_max and the number of elements; val_max then
// caps valor in each element's line.
bool LeeEDs(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_EDS_PRC>("p_adic_EDs != NULL");
  p = r;
  if (r == nullptr) return false;
  // The line allows 100 groups; the record holds 8.
  int32_t num_elems = 0;
  if (!LeeGrupos(f, r->num_grupos, r->tams_grupos, 1, kMaxGruposEDs, 64, linea, campo) ||
      !LeeCampoEntero(f, r->val_max, 1, 10000, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, num_elems, 1, 10000, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  r->suma_tams = 0;
  for (int32_t i = 0; i < r->num_grupos; ++i) r->suma_tams += r->tams_grupos[i];
  r->p_elem_log = Nuevo<ELEM_LOG_ED_PRC>("p_elem_log != NULL", static_cast<std::size_t>(num_elems));
  if (r->p_elem_log == nullptr) return false;
  r->num_elems = num_elems;
  for (int32_t i = 0; i < num_elems; ++i) {
    ELEM_LOG_ED_PRC& e = r->p_elem_log[i];
    // Each element takes a line of its own, so the field count starts again for the messages.
    campo = 0;
    if (!LeeCampoEntero(f, e.numero, 1, 65535, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoPrc(f, e.texto, linea, campo, MODO_SEPARADOR) ||
        !LeeCampoEntero(f, e.valor, 0, r->val_max, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
  }
  return true;
}

// Only the first of the three counts governs what is read next, one text per line. num_2 and num_3
// are just stored in the record.
bool LeeLEDs(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_LEDS_PRC>("p_adic_LEDs != NULL");
  p = r;
  if (r == nullptr) return false;
  int32_t num = 0;
  if (!LeeCampoEntero(f, num, 1, 100, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, r->num_2, 1, 100, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, r->num_3, 1, 400, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  r->p_textos = Nuevo<TEXTO_LED_PRC>("p_textos != NULL", static_cast<std::size_t>(num));
  if (r->p_textos == nullptr) return false;
  r->num_leds = num;
  for (int32_t i = 0; i < num; ++i) {
    if (!LeeTextoTraducidoPrc(f, r->p_textos[i].texto, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
  }
  return true;
}

bool LeeSdsLeds(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_SDSLEDS_PRC>("p_adic_SdsLeds != NULL");
  p = r;
  if (r == nullptr) return false;
  // The line allows 100 groups of each kind; the record holds 64.
  int32_t num_sds = 0;
  int32_t num_leds = 0;
  // At least one SDS group is required, while the LED groups and the LED elements may be 0. The
  // two zero cases are independent, which is why the code below tests num_leds and num_grupos_leds
  // separately.
  if (!LeeGrupos(f, r->num_grupos_sds, r->tams_sds, 1, kMaxGruposLogica, 100, linea, campo) ||
      !LeeCampoEntero(f, num_sds, 1, 256, linea, campo, MODO_SEPARADOR) ||
      !LeeGrupos(f, r->num_grupos_leds, r->tams_leds, 0, kMaxGruposLogica, 100, linea, campo) ||
      !LeeCampoEntero(f, num_leds, 0, 256, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  r->sds_elems_log = Nuevo<OPCION_ENUM>("sds_elems_log != NULL", static_cast<std::size_t>(num_sds));
  if (r->sds_elems_log == nullptr) return false;
  r->num_sds = num_sds;
  if (!LeeElementos(f, r->sds_elems_log, num_sds, false, linea, campo)) return false;
  if (num_leds > 0) {
    r->leds_elems_log = Nuevo<OPCION_ENUM>("leds_elems_log != NULL", static_cast<std::size_t>(num_leds));
    if (r->leds_elems_log == nullptr) return false;
    r->num_leds = num_leds;
    if (!LeeElementos(f, r->leds_elems_log, num_leds, false, linea, campo)) return false;
  }
  // One block of default data per group, allocated here but not filled from the text.
  r->p_datos_sds_val_def =
      Nuevo<DATOS_SDS>("p_datos_sds_val_def != NULL", static_cast<std::size_t>(r->num_grupos_sds));
  if (r->p_datos_sds_val_def == nullptr) return false;
  if (r->num_grupos_leds > 0) {
    r->p_datos_leds_val_def =
        Nuevo<DATOS_LEDS>("p_datos_leds_val_def != NULL", static_cast<std::size_t>(r->num_grupos_leds));
    if (r->p_datos_leds_val_def == nullptr) return false;
  }
  return true;
}

// The element texts are translated here, while LeeSdsLeds reads its own without translation.
bool LeeEds8Kve(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_EDS8KVE_PRC>("p_adic_Eds8Kve != NULL");
  p = r;
  if (r == nullptr) return false;
  int32_t num = 0;
  if (!LeeGrupos(f, r->num_grupos, r->tams_grupos, 1, kMaxGruposLogica, 100, linea, campo) ||
      !LeeCampoEntero(f, num, 1, 256, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  r->eds8kve_elems_log = Nuevo<OPCION_ENUM>("eds8kve_elems_log != NULL", static_cast<std::size_t>(num));
  if (r->eds8kve_elems_log == nullptr) return false;
  r->num_elems = num;
  return LeeElementos(f, r->eds8kve_elems_log, num, true, linea, campo);
}

bool LeeInt32(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_INT32_PRC>("p_adic_int32 != NULL");
  p = r;
  if (r == nullptr) return false;
  if (!LeeCampoEntero(f, r->val_inf, INT32_MIN, INT32_MAX, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, r->val_sup, INT32_MIN, INT32_MAX, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, r->incr, INT32_MIN, INT32_MAX, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, r->val_def, INT32_MIN, INT32_MAX, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  // Reported and kept. The span is taken in 64 bits, and a step of 0 has no
  // remainder to test.
  ASERCION_TEXTO(r->val_inf <= r->val_sup, "p_adic_int32->val_inf <= p_adic_int32->val_sup");
  ASERCION_TEXTO(r->val_inf <= r->val_def, "p_adic_int32->val_inf <= p_adic_int32->val_def");
  ASERCION_TEXTO(r->val_def <= r->val_sup, "p_adic_int32->val_def <= p_adic_int32->val_sup");
  if (r->val_inf < r->val_sup && r->incr != 0) {
    // From -10 to 10 in steps of 5 the span of 20 leaves 0; from 0 to 10 in steps of 3 it leaves 1
    // and is reported.
    const int64_t resto = (static_cast<int64_t>(r->val_sup) - r->val_inf) % static_cast<int64_t>(r->incr);
    ASERCION_TEXTO(resto == 0,
                   "( (p_adic_int32->val_sup - p_adic_int32->val_inf) % p_adic_int32->incr) == 0");
  }
  return true;
}

bool LeeDirIP(CFlujoTexto& f, void*& p, bool mascara, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_DIR_IP_PRC>("p_adic_dir_ip != NULL");
  p = r;
  if (r == nullptr) return false;
  std::string texto;
  if (!LeeTextoPrc(f, texto, linea, campo, MODO_NADA)) return false;
  // The text is validated, then converted to bytes, and only then, with mascara set, tested as a
  // mask, since that test works on the bytes. Failing either test rejects the whole setting.
  if (!ValidaTextoIP(texto.c_str(), true)) return false;
  TextoAIP(texto.c_str(), r->val_def);
  if (mascara && !ValidaMascaraRed(r->val_def, true)) {
    AvisoLineaCampo(linea, campo);
    return false;
  }
  return SaltaRestoLinea(f, linea, campo);
}

// modo is passed in because an address may be the last field of its line or have another after it.
// destino is written only once the text has been validated.
bool LeeMAC(CFlujoTexto& f, uint8_t destino[6], int& linea, int& campo, int modo) {
  std::string texto;
  if (!LeeTextoPrc(f, texto, linea, campo, modo)) return false;
  if (!ValidaTextoMAC(texto.c_str(), true)) return false;
  TextoAMAC(texto.c_str(), destino);
  return true;
}

bool LeeDirMAC(CFlujoTexto& f, void*& p, int& linea, int& campo) {
  auto* r = Nuevo<ADIC_DIR_MAC_PRC>("p_adic_dir_mac != NULL");
  p = r;
  if (r == nullptr) return false;
  if (!LeeMAC(f, r->val_def, linea, campo, MODO_NADA)) return false;
  // Bounds for a line with the default alone: all zeros to all ones, which no address can fall
  // outside. If more text follows, both bounds must be given.
  std::memset(r->val_inf, 0x00, sizeof r->val_inf);
  std::memset(r->val_sup, 0xFF, sizeof r->val_sup);
  const int hay = HayParteOpcional(f, linea, campo);
  if (hay < 0) return false;
  if (hay == 1) {
    if (!LeeMAC(f, r->val_inf, linea, campo, MODO_SEPARADOR) ||
        !LeeMAC(f, r->val_sup, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
  } else if (!SaltaRestoLinea(f, linea, campo)) {
    return false;
  }
  // Equality passes on both sides, so a range of one single address is accepted.
  if (!EsMenorOIgualMAC(r->val_inf, r->val_def)) {
    MensajeFicheroLinea(__FILE__, __LINE__, "%s", "DIR MAC  val_inf<val_def");
    return false;
  }
  if (!EsMenorOIgualMAC(r->val_def, r->val_sup)) {
    MensajeFicheroLinea(__FILE__, __LINE__, "%s", "DIR MAC  val_def<val_sup");
    return false;
  }
  return true;
}

}  // namespace

bool EsTipoAjustePrc(int32_t tipo_aj) {
  return EsTipoAjuste(tipo_aj);
}

// inf->p is null on return unless a record was read whole. True does not guarantee a record: an
// unknown type is reported, its line skipped and true returned with a null p, so callers must test
// the pointer as well.
bool LeeInfoAdicAjustePrc(CFlujoTexto& f, int32_t tipo_aj, INF_ADIC_AJUSTE_PRC* inf, int& linea, int& campo) {
  inf->p = nullptr;
  if (tipo_aj == DSDS) {
    // Its outputs and lists come from the device configuration only.
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  if (!EsTipoAjustePrc(tipo_aj)) {
    ASERCION_TEXTO(false, "FALSE");
    SaltaRestoLinea(f, linea, campo);
    return true;
  }
  // The readers start at their own first field, so the separator before it is taken here.
  if (!CogeSeparador(f, linea, campo)) return false;
  void* p = nullptr;
  bool bien = false;
  switch (tipo_aj) {
    case DBOOL:
      bien = LeeBool(f, p, Diccionario::Entorno, "p_adic_bool != NULL", linea, campo);
      break;
    // Same layout as DBOOL; apart from the report text, only the dictionary for the two texts
    // differs.
    case DBITSIMPLE:
      bien = LeeBool(f, p, Diccionario::Datos, "p_adic_bitsimple != NULL", linea, campo);
      break;
    case DBITS:
      bien = LeeBits(f, p, linea, campo);
      break;
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      bien = LeeFloat(f, p, linea, campo);
      break;
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      bien = LeeFloatFac(f, p, linea, campo);
      break;
    case DFLOAT_CON_UNIDBIT:
      bien = LeeFloatUnidBit(f, p, linea, campo);
      break;
    case DFLOAT_CON_UNID3FASES:
      bien = LeeFloatUnid3Fases(f, p, linea, campo);
      break;
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      bien = LeeFloatSelector(f, p, linea, campo);
      break;
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      bien = LeeEnum(f, p, linea, campo);
      break;
    case DDWORDENUM_MED:
      bien = LeeEnumMed(f, p, linea, campo);
      break;
    case DDWORDENUM_SEN:
      bien = LeeEnumSen(f, p, linea, campo);
      break;
    case DDWORDENUM_CON_UNIDBIT:
      bien = LeeEnumUnidBit(f, p, linea, campo);
      break;
    case DOS8XASCII:
      bien = LeeOS8XAscii(f, p, linea, campo);
      break;
    case DHHMM00:
      bien = LeeHHMM(f, p, linea, campo);
      break;
    case DMASCS:
      bien = LeeMascaras(f, p, linea, campo);
      break;
    case DEDS:
      bien = LeeEDs(f, p, linea, campo);
      break;
    case DLEDS:
      bien = LeeLEDs(f, p, linea, campo);
      break;
    case DSDSLEDS:
      bien = LeeSdsLeds(f, p, linea, campo);
      break;
    case DEDS8KVE:
      bien = LeeEds8Kve(f, p, linea, campo);
      break;
    case DINT32:
      bien = LeeInt32(f, p, linea, campo);
      break;
    case DDIR_IP:
    case DDIR_IP_ASCII:
      bien = LeeDirIP(f, p, false, linea, campo);
      break;
    case DDIR_IP_MASK:
      bien = LeeDirIP(f, p, true, linea, campo);
      break;
    case DDIR_MAC:
      bien = LeeDirMAC(f, p, linea, campo);
      break;
    // Reached by a type that EsTipoAjustePrc accepts but that has no reader here; p stays null and
    // the call fails.
    default:
      SWITCH_FALLIDO();
      break;
  }
  if (!bien) {
    // p may be a record with part of its fields unread, or null if its allocation failed; the
    // release function takes both.
    LiberaDescriptorAjustePrc(tipo_aj, p);
    return false;
  }
  inf->p = p;
  return true;
}

// tipo_aj must be the type the record was read with, as it alone tells which nested blocks p has.
// Null nested pointers do no harm, since std::free ignores them, and nested blocks go before the
// record that points to them. A new layout with its own arrays needs a case here as well as in the
// reading switch.
void LiberaDescriptorAjustePrc(int32_t tipo_aj, void* p) {
  if (p == nullptr) return;
  switch (tipo_aj) {
    case DBITS:
      std::free(static_cast<ADIC_BITS_PRC*>(p)->p_ops_0_1);
      break;
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      std::free(static_cast<ADIC_ENUM_PRC*>(p)->p_ops_enum);
      break;
    case DDWORDENUM_MED:
      std::free(static_cast<ADIC_ENUM_MED_PRC*>(p)->p_ops_enum);
      break;
    case DDWORDENUM_SEN:
      std::free(static_cast<ADIC_ENUM_SEN_PRC*>(p)->p_ops_enum);
      break;
    case DDWORDENUM_CON_UNIDBIT: {
      auto* r = static_cast<ADIC_ENUM_UNIDBIT_PRC*>(p);
      std::free(r->p_ops_enum[0]);
      std::free(r->p_ops_enum[1]);
      break;
    }
    case DMASCS: {
      auto* r = static_cast<ADIC_MASC_PRC*>(p);
      // The bit lists hang from the masks, so they must be freed while the mask array still
      // exists.
      for (int32_t i = 0; r->p_masc != nullptr && i < r->num_mascs; ++i) std::free(r->p_masc[i].p_bits_prc);
      std::free(r->p_masc);
      break;
    }
    case DEDS:
      std::free(static_cast<ADIC_EDS_PRC*>(p)->p_elem_log);
      break;
    case DLEDS:
      std::free(static_cast<ADIC_LEDS_PRC*>(p)->p_textos);
      break;
    case DSDSLEDS: {
      auto* r = static_cast<ADIC_SDSLEDS_PRC*>(p);
      std::free(r->sds_elems_log);
      std::free(r->leds_elems_log);
      std::free(r->p_datos_sds_val_def);
      std::free(r->p_datos_leds_val_def);
      break;
    }
    case DEDS8KVE:
      std::free(static_cast<ADIC_EDS8KVE_PRC*>(p)->eds8kve_elems_log);
      break;
    case DBOOL:
    case DBITSIMPLE:
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DOS8XASCII:
    case DHHMM00:
    case DINT32:
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
    case DDIR_MAC:
      break;
    default:
      // The record's layout is unknown: better left than freed the wrong way.
      SWITCH_FALLIDO();
      return;
  }
  std::free(p);
}
