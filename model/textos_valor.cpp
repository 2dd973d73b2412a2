/*
 * Turns one table of one copy of a setting into display text or into the number the CID file
 * takes, and looks up related option, type, status and command texts. A value request goes through
 * TextoValor, which resolves the table, tests the presence bits and picks a hexadecimal dump, an
 * "INV: " dump or, through TextoPorTipo, the form of the type. Views take the dump or the
 * formatted form from the shared switch g_valores_formateados, while ConvierteValorAjusteACID
 * forces the formatted one so that its arithmetic gets numbers. Checks run in a fixed order, since
 * later steps use the record pointers and shift counts the earlier ones have tested.
 */
#include "model/textos_valor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "comms/sesiones.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/orden_bytes.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "model/cid_tk.h"
#include "model/condicionados.h"
#include "model/predicados.h"
#include "model/preguntas_gestor.h"
#include "model/reglas_ajuste.h"
#include "model/sesion_ext.h"
#include "model/valores_ajuste.h"
#include "model/rasgos_arbol.h"
#include "platform/text_encoding.h"

namespace {

// Read through DameTextoValorAjuste alone, which treats every non-zero value as formatted. The CID
// conversion passes its own choice and is not affected by it.
int g_valores_formateados = 1;

// Hexadecimal dumps show at most this many bytes of a value.
constexpr int32_t kMaxBytesVolcado = 64;
// Bounds the strnlen over a DOS8XASCII slot, so a text that fills the slot is not read past its
// end.
constexpr std::size_t kTamTextoOs8x = 128;

struct NombreTipo {
  int32_t tipo;
  const char* nombre;
};

// Searched in this order.
constexpr NombreTipo kNombresTipos[] = {
    {DBITSIMPLE, "DBITSIMPLE"},
    {DBOOL, "DBOOL"},
    {DBYTEENUM, "DBYTEENUM"},
    {DWORDENUM, "DWORDENUM"},
    {DDWORDENUM, "DDWORDENUM"},
    {DDWORDENUM_RESET, "DDWORDENUM_RESET"},
    {DDWORDENUM_MED, "DDWORDENUM_MED"},
    {DSDSLEDS, "DSDSLEDS"},
    {DEDS8KVE, "DEDS8KVE"},
    {DEDS, "DEDS"},
    {DDWORDENUM_SEN, "DDWORDENUM_SEN"},
    {DINT32, "DINT32"},
    {DOS8XASCII, "DOS8XASCII"},
    {DDIR_IP, "DDIR_IP"},
    {DDIR_IP_MASK, "DDIR_IP_MASK"},
    {DDIR_IP_ASCII, "DDIR_IP_ASCII"},
    {DDIR_MAC, "DDIR_MAC"},
    {DHHMM00, "DHHMM00"},
    {DFLOAT, "DFLOAT"},
    {DFLOAT_CON_UNIDBIT, "DFLOAT_CON_UNIDBIT"},
    {DFLOAT_CON_UNID3FASES, "DFLOAT_CON_UNID3FASES"},
    {DDWORDENUM_CON_UNIDBIT, "DDWORDENUM_CON_UNIDBIT"},
    {DFLOAT_CON_FAC, "DFLOAT_CON_FAC"},
    {DFLOAT_CON_FAC_RG_FIX, "DFLOAT_CON_FAC_RG_FIX"},
    {DFACTOR_DE_FLOAT, "DFACTOR_DE_FLOAT"},
    {DFACTOR_DE_FLOAT_CON_SELECTOR, "DFACTOR_DE_FLOAT_CON_SELECTOR"},
};

// The device's data kinds (IDTipoDatoRemoto).
struct TipoDatoRemoto {
  int32_t id;
  int32_t tam;
  int32_t codigo;
  const char* texto;
};

constexpr TipoDatoRemoto kTiposDatoRemoto[] = {
    {1, 1, 0, "TIPOBOOL"},     {2, 1, 66, "TIPOBYTE"},  {3, 2, 3, "TIPOINT16"},
    {4, 4, 3, "TIPOFLOAT"},    {5, 0, 0, "TIPOMASCARA"}, {6, 0, 16, "TIPOCADENA"},
    {7, 0, 0, "??????"},       {8, 0, 0, "??????"},     {16, 0, 0, "??????"},
};

bool EsReal(int32_t tipo) {
  // Decides which hexadecimal dumps get the decimal value added in brackets. It plays no part in
  // the formatted form, where TextoPorTipo chooses by type itself.
  return tipo == DFLOAT || tipo == DFLOAT_CON_FAC || tipo == DFACTOR_DE_FLOAT || tipo == DFLOAT_CON_UNIDBIT ||
         tipo == DFLOAT_CON_UNID3FASES;
}

int32_t NumCopias(const NODO_AJUSTE* a) {
  // A setting without tables, or without a device to tell how many there are, has the single copy
  // 0.
  if (!a->tiene_tablas || a->p_LD == nullptr || a->p_LD->n_tablas < 1) return 1;
  // The cap of 32 matches the 32-bit presence masks: Bit would shift by too much for table 32 or
  // above.
  return std::min<int32_t>(a->p_LD->n_tablas, 32);
}

// The table a request names: 0 without tables, the current one for -1.
// -1 (reported) when it is outside the setting's copies.
int32_t ResuelveTabla(const NODO_AJUSTE* a, int32_t ind_tabla) {
  // With 4 tables and cur_tab 2, a request of -1 gives 2, a request of 3 gives 3, and a request of
  // 4 is reported and gives -1.
  int32_t t = ind_tabla;
  if (!a->tiene_tablas) {
    // The requested number is ignored here, so callers can pass the same table for settings with
    // and without tables.
    t = 0;
  } else if (t == -1) {
    // Without a device there is no current table; the -1 kept here falls into the range test below
    // and is reported there.
    t = a->p_LD != nullptr ? a->p_LD->cur_tab : -1;
  }
  if (t < 0 || t >= NumCopias(a)) {
    ASERCION_TEXTO(false, "ind_tabla < tot_tablas");
    return -1;
  }
  return t;
}

// Presence and invalid marks hold one bit per table: with bits 5 (binary 101), tables 0 and 2 are
// set. The table must be from 0 to 31, which ResuelveTabla guarantees to callers that pass its
// result.
bool Bit(uint32_t bits, int32_t t) {
  return (bits >> t & 1u) != 0;
}

// The bytes that can be read at a value's address: an element of the copy,
// or for the logic settings the record (or outputs) the address gives.
int32_t BytesLegibles(const NODO_AJUSTE* a) {
  // The records are dereferenced without a test, so inf_adic.p must have been checked before, as
  // TextoValor does. A negative count of outputs is taken as 0, which leads to an empty dump.
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  switch (a->tipo_aj) {
    case DEDS:
      return static_cast<int32_t>(sizeof(ADIC_EDS));
    case DSDS:
      return std::max<int32_t>(i.p_adic_SDs->num_SDs_fis, 0) * static_cast<int32_t>(sizeof(SALIDA_LOGICA));
    case DLEDS:
      return std::max<int32_t>(i.p_adic_LEDs->num_LEDs_fis, 0) * static_cast<int32_t>(sizeof(SALIDA_LOGICA));
    case DSDSLEDS:
      return static_cast<int32_t>(sizeof(ADIC_SDSLEDS));
    case DEDS8KVE:
      return static_cast<int32_t>(sizeof(ADIC_EDS8KVE));
    default:
      return DameTamElementoAjuste(a);
  }
}

// The first bytes of the value in lowercase hexadecimal pairs, and the
// address of the value (null when there is none).
std::string VolcadoHex(NODO_AJUSTE* a, int32_t t, int32_t loc_rem, const uint8_t** valor) {
  // The address is handed back even when no byte is dumped, because the callers read the value
  // again from it to add the decimal form.
  const auto* p = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, t, loc_rem));
  *valor = p;
  if (p == nullptr) return {};
  // The smallest of three sizes wins: what communications carry, what can be read at the address,
  // and the display limit. With 128 readable bytes and 128 sent, 64 are shown.
  const int32_t n = std::min({Dame_tam_dato_COM(a), BytesLegibles(a), kMaxBytesVolcado});
  return n > 0 ? BytesAHex(p, n, false, ' ') : std::string();
}

// The unit a selector gives a unit-conditioned setting in that copy and
// table, or the one it falls back on when the copy holds none.
int32_t ValorCondicionante(NODO_AJUSTE* a, int32_t t, int32_t loc_rem) {
  int32_t v = DameValorCondicionanteEnTabla(a, t, loc_rem);
  // A 2 means that this copy holds no unit of its own, so the selector setting is asked instead.
  // Callers must still check for 0 or 1, as the fallback result is passed on unchecked.
  if (v == 2) v = DameValorSelectorUnidad(a, t);
  return v;
}

// The two unit-conditioned real types keep their limits in different records, each with one entry
// per unit. Any type other than DFLOAT_CON_UNIDBIT is read as DFLOAT_CON_UNID3FASES, so only those
// two may be passed.
int DecimalesUnidBit(NODO_AJUSTE* a, int32_t t, int32_t loc_rem) {
  const LIMITES_FLOAT* lim = a->tipo_aj == DFLOAT_CON_UNIDBIT ? a->inf_adic.p_adic_float_UNIDBIT->lim
                                                               : a->inf_adic.p_adic_float_UNID3FASES->lim;
  const int32_t v = ValorCondicionante(a, t, loc_rem);
  // The unit is the index into lim, so it is tested before use; another value is reported and the
  // number is shown with no decimals.
  if (v == 0 || v == 1) return lim[v].num_decs;
  ASERCION_TEXTO(false, "valor_condicionante == 0 || valor_condicionante == 1");
  ASERCION_TEXTO(false, "FALSE");
  return 0;
}

// Reads just as many bytes as the type has: one, two, or four for the remaining types. A byte is
// widened without sign, so 0xFF is looked up as option 255, not -1.
uint32_t LeeAncho(const uint8_t* p, int32_t tipo) {
  if (tipo == DBYTEENUM) return p[0];
  if (tipo == DWORDENUM) return Lee16(p);
  return Lee32(p);
}

// Any non-zero value takes the second text; callers reject values above 1 first.
std::string TextoBool(const ADIC_BOOL* r, uint8_t v) {
  return v == 0 ? Campo(r->texto_0) : Campo(r->texto_1);
}

// The option of a DDWORDENUM_CON_UNIDBIT value: the list of the selector's
// unit first, the other one when it lacks the value.
void TextoOpcionUnidBit(std::string& texto, NODO_AJUSTE* a, int32_t t, int32_t loc_rem, int32_t v) {
  const ADIC_ENUM_UNIDBIT* r = a->inf_adic.p_adic_dword_enum_UNIDBIT;
  // The unit only sets which list has priority. With unit 0 and a value found only in list 1, the
  // text of list 1 is shown.
  const int32_t sel = ValorCondicionante(a, t, loc_rem);
  ASERCION_TEXTO(sel == 0 || sel == 1, "valor_condicionante == 0 || valor_condicionante == 1");
  std::string en_0;
  std::string en_1;
  // Both lists are searched before choosing because a failed search also writes its text: when
  // neither has value 9, the result is "<<!!op=9 >>" whichever list is preferred.
  const bool esta_en_cero = DameTextoOpcion(en_0, r->p_ops_enum[0], r->num_ops[0], v);
  const bool esta_en_uno = DameTextoOpcion(en_1, r->p_ops_enum[1], r->num_ops[1], v);
  ASERCION_TEXTO(esta_en_cero || esta_en_uno, "esta_en_cero == true || esta_en_uno == true");
  if (sel == 0) {
    texto = esta_en_cero ? en_0 : en_1;
  } else if (sel == 1) {
    texto = esta_en_uno ? en_1 : en_0;
  } else {
    ASERCION_TEXTO(false, "FALSE");
  }
}

// The option with that value among a signed list (magnitudes, signals).
template <class R>
bool TextoOpcionObligatoria(std::string& texto, const R* r, int32_t v, bool con_textos, const char* asercion) {
  // Unlike DameTextoOpcion, a value that is not in the list leaves the text untouched and is
  // reported. This holds for numbers too: the number is printed only if an option has it.
  for (int32_t i = 0; r->p_ops_enum != nullptr && i < r->num_ops; ++i) {
    if (r->p_ops_enum[i].valor != v) continue;
    texto = con_textos ? Campo(r->p_ops_enum[i].texto) : Formato("%d", r->p_ops_enum[i].valor);
    return true;
  }
  ASERCION_TEXTO(false, asercion);
  return false;
}

// The text of a present value of a type that has one (the formatted form).
bool TextoPorTipo(std::string& texto, NODO_AJUSTE* a, bool con_textos, int32_t loc_rem, int32_t t,
                  const uint8_t* p) {
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  switch (a->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
      // The value can come from a device and may be neither 0 nor 1. The fault is reported and
      // true returned with the text unchanged, so true does not prove that a text was written.
      if (p[0] > 1) {
        ASERCION_TEXTO(false, "FALSE");
        return true;
      }
      texto = con_textos ? TextoBool(i.p_adic_bool, p[0]) : Formato("%d", p[0]);
      return true;
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      DecimalATexto(texto, i.p_adic_float->lim.num_decs, LeeRealAjuste(p));
      return true;
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      DecimalATexto(texto, i.p_adic_float_selector->lim.num_decs, LeeRealAjuste(p));
      return true;
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      // The number of decimals depends on the setting's factor and is worked out at each call,
      // where the plain reals take a fixed num_decs from their limits.
      texto = Formato("%01.*f", DameDecimalesAjusteConFactor(a), static_cast<double>(LeeRealAjuste(p)));
      return true;
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
      DecimalATexto(texto, DecimalesUnidBit(a, t, loc_rem), LeeRealAjuste(p));
      return true;
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET: {
      // One path serves the four enumerated types, as LeeAncho picks the width and they share the
      // same option record.
      const auto v = static_cast<int32_t>(LeeAncho(p, a->tipo_aj));
      if (con_textos) {
        // The result is ignored on purpose: for an unknown value the "<<!!op=%d >>" text is itself
        // what gets shown.
        DameTextoOpcion(texto, i.p_adic_dword_enum->p_ops_enum, i.p_adic_dword_enum->num_ops, v);
      } else {
        texto = Formato("%d", v);
      }
      return true;
    }
    case DDWORDENUM_MED:
      // The result is dropped, so a value without an option gives true and keeps the caller's
      // text, as with a wrong bit.
      TextoOpcionObligatoria(texto, i.p_adic_dword_enum_Med, LeeEntero32(p), con_textos,
                             "i != p_adic_dword_enum_Med->num_ops");
      return true;
    case DDWORDENUM_SEN:
      TextoOpcionObligatoria(texto, i.p_adic_dword_enum_Sen, LeeEntero32(p), con_textos,
                             "i != p_adic_dword_enum_Sen->num_ops");
      return true;
    case DOS8XASCII: {
      // A full slot has no terminator: the text ends with the slot.
      const auto* c = reinterpret_cast<const char*>(p);
      texto = platform::FileTextToUtf8(std::string_view(c, strnlen(c, kTamTextoOs8x)));
      return true;
    }
    case DHHMM00:
      // The first byte is the hour and the second the minute: bytes 7 and 5 give "07:05".
      texto = Formato("%02d:%02d", p[0], p[1]);
      return true;
    case DINT32:
      texto = Formato("%d", LeeEntero32(p));
      return true;
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      texto = Formato("%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
      return true;
    case DDIR_MAC:
      texto = Formato("%02X.%02X.%02X.%02X.%02X.%02X", p[0], p[1], p[2], p[3], p[4], p[5]);
      return true;
    case DDWORDENUM_CON_UNIDBIT:
      if (con_textos) {
        TextoOpcionUnidBit(texto, a, t, loc_rem, LeeEntero32(p));
      } else {
        texto = Formato("%d", LeeEntero32(p));
      }
      return true;
    default:
      // TextoValor filters the types before calling, so this is reached only if its list and this
      // switch differ. A new type with a text needs a case in both.
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

// DameTextoValorAjuste with the form chosen by the caller: the exchange file
// always takes the formatted value, whatever the list shows.
bool TextoValor(std::string& texto, NODO_AJUSTE* a, bool con_textos, int32_t loc_rem, int32_t ind_tabla,
                bool formateado) {
  if (a == nullptr) return false;
  if (loc_rem != REMOTO && loc_rem != LOCAL) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  // From here on only the resolved t is used; -1 must not reach the bit tests or the address
  // look-up.
  const int32_t t = ResuelveTabla(a, ind_tabla);
  if (t < 0) return false;
  // Each copy has its own presence mask. A table without a value gives false quietly, since that
  // is a normal state before the copy is filled.
  if (!Bit(loc_rem == REMOTO ? a->bits_valor_rele : a->bits_valor_PC, t)) return false;
  // The type branches and BytesLegibles use the typed record pointers with no test of their own,
  // so this one must come first.
  if (a->inf_adic.p == nullptr) return false;

  const uint8_t* p = nullptr;
  // The raw form is taken before the type is looked at, so types without a text form can be dumped
  // too, and a relay value marked invalid appears without the "INV: " prefix.
  if (!formateado) {
    std::string volcado = VolcadoHex(a, t, loc_rem, &p);
    // A real holding 1.5 gets " (1.500000)" after its bytes. Without an address nothing is added,
    // and the result is an empty text with true.
    if (p != nullptr && EsReal(a->tipo_aj)) volcado += Formato(" (%f)", static_cast<double>(LeeRealAjuste(p)));
    texto = std::move(volcado);
    return true;
  }
  // The mark changes the display of the relay copy only; a PC value with the same bit is formatted
  // as usual here, and the CID conversion makes its own test of it.
  if (loc_rem == REMOTO && Bit(a->bits_inv, t)) {
    std::string volcado = "INV: " + VolcadoHex(a, t, loc_rem, &p);
    if (p != nullptr && EsReal(a->tipo_aj)) volcado += Formato(" (%f)", static_cast<double>(LeeRealAjuste(p)));
    // The bytes of an invalid integer are followed by its decimal value, as the raw form does only
    // for reals.
    if (p != nullptr && a->tipo_aj == DINT32) volcado += Formato(" (%d)", LeeEntero32(p));
    texto = std::move(volcado);
    return true;
  }
  // Sorts the types before the address is asked for: logic settings give an empty text and true,
  // those with a text go on, and the rest are reported.
  switch (a->tipo_aj) {
    case DEDS:
    case DSDSLEDS:
    case DEDS8KVE:
      // The logic settings are shown in views of their own.
      texto.clear();
      return true;
    case DBOOL:
    case DBITSIMPLE:
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DOS8XASCII:
    case DHHMM00:
    case DINT32:
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
    case DDIR_MAC:
    case DDWORDENUM_CON_UNIDBIT:
      break;
    default:  // DBITS, DMASCS, DSDS, DLEDS and unknown codes have no text
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
  p = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, t, loc_rem));
  if (p == nullptr) return false;
  return TextoPorTipo(texto, a, con_textos, loc_rem, t, p);
}

// A CID conversion parameter (1 for the first) the record holds; reported
// when it is not there.
const std::string* Parametro(const CID_TK* cid, std::size_t n) {
  // Parameters count from 1, so 0 has to be refused before the subtraction. With three parameters,
  // 3 gives the last one and 4 is reported and gives null.
  if (n >= 1 && n <= cid->parametros.size()) return &cid->parametros[n - 1];
  ASERCION_TEXTO(false, "FALSE");
  return nullptr;
}

// A parameter read as atoi reads it, a number beyond 32 bits taken as the
// nearest one (the file is outside text).
int32_t EnteroParametro(const std::string& texto) {
  // Reading stops at the first character that is not part of the number: "12x" gives 12 and a text
  // with no digits gives 0. "3000000000" is held at 2147483647.
  const long long v = std::strtoll(texto.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Conversion 8: the CID code of the option the PC value holds.
bool MapeaOpcionCID(std::string& texto, NODO_AJUSTE* a, const CID_TK* cid, const uint8_t* p) {
  // The first parameter is the number of options in the CID file, and the codes follow in the
  // order of the setting's own options.
  const std::string* primero = Parametro(cid, 1);
  if (primero == nullptr) return false;
  const int32_t num_ops_61850 = EnteroParametro(*primero);
  std::size_t posicion = 0;
  switch (a->tipo_aj) {
    case DBOOL:
      // A different number of options only warns; the conversion goes on and fails later if the
      // code for this option is missing.
      if (num_ops_61850 != 2) {
        ASERCION_TEXTO(false, "2==num_ops_61850");
        MensajeAviso(true, 0xFFFFFFFFu, __FILE__, __LINE__, "\"%s\"  PRP!=CSV:  2!=%d", a->acro_aju, num_ops_61850);
      }
      if (p[0] > 1) {
        ASERCION_TEXTO(false, "FALSE");
        return false;
      }
      posicion = p[0];
      break;
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM: {
      const ADIC_ENUM* r = a->inf_adic.p_adic_dword_enum;
      // Fewer CID codes than options is reported, and any difference, including extra codes, also
      // gives a warning. Neither stops the conversion.
      ASERCION_TEXTO(num_ops_61850 >= r->num_ops, "num_ops_61850>=num_ops");
      if (num_ops_61850 != r->num_ops) {
        MensajeAviso(true, 0xFFFFFFFFu, __FILE__, __LINE__, "\"%s\"  PRP!=CSV:  %d!=%d", a->acro_aju, r->num_ops,
                     num_ops_61850);
      }
      const auto v = static_cast<int32_t>(LeeAncho(p, a->tipo_aj));
      // The code goes by the option's place in the list, not by its value: with options 5, 7 and
      // 9, a value of 7 gives place 1.
      int32_t i = 0;
      while (r->p_ops_enum != nullptr && i < r->num_ops && r->p_ops_enum[i].valor != v) ++i;
      if (r->p_ops_enum == nullptr || i >= r->num_ops) {
        ASERCION_TEXTO(false, "FALSE");
        return false;
      }
      posicion = static_cast<std::size_t>(i);
      break;
    }
    case DBITS:
      TrazaPrintf("\tError (Z->I), tipo_aj DBITS (%d)\n", a->tipo_aj);
      ASERCION_TEXTO(false, "FALSE");
      return false;
    case DBITSIMPLE:
      TrazaPrintf("\tError (Z->I), tipo_aj DBITSIMPLE (%d)\n", a->tipo_aj);
      ASERCION_TEXTO(false, "FALSE");
      return false;
    default:
      // No CID code can be given: the file must not receive a value.
      TrazaPrintf("\tError (Z->I), tipo_aj DESCONOCIDO (%d)\n", a->tipo_aj);
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
  // The 2 skips the count and moves to numbering from 1. With parameters 2, 10, 20 and a DBOOL at
  // 1, place 1 asks for parameter 3 and writes "20".
  const std::string* codigo = Parametro(cid, posicion + 2);
  if (codigo == nullptr) return false;
  texto = Formato("%d", EnteroParametro(*codigo));
  return true;
}

// Each link may be absent; the null result is passed on to the session manager as it is.
SESION_INT* SesionInt(const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_ses == nullptr) return nullptr;
  return p_LD->p_ses->p_ses_int;
}

}  // namespace

int ValoresFormateados() {
  return g_valores_formateados;
}

void FijaValoresFormateados(int valor) {
  g_valores_formateados = valor;
}

bool DameTextoValorAjuste(std::string& texto, NODO_AJUSTE* p_ajuste, bool con_textos, int32_t loc_rem,
                          int32_t ind_tabla) {
  return TextoValor(texto, p_ajuste, con_textos, loc_rem, ind_tabla, g_valores_formateados != 0);
}

bool DameTextoValorEnumAjuste(std::string& texto, NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  if (p_ajuste == nullptr) return false;
  // The type is tested before the table, so a type without options clears the text whatever table
  // was asked for. Later failures leave the text alone.
  const int32_t tipo = p_ajuste->tipo_aj;
  const bool con_opciones = tipo == DBOOL || tipo == DBITSIMPLE || tipo == DBYTEENUM || tipo == DWORDENUM ||
                            tipo == DDWORDENUM || tipo == DDWORDENUM_RESET || tipo == DDWORDENUM_MED ||
                            tipo == DDWORDENUM_SEN;
  if (!con_opciones) {
    texto.clear();
    return false;
  }
  const int32_t t = ResuelveTabla(p_ajuste, ind_tabla);
  if (t < 0 || p_ajuste->inf_adic.p == nullptr) return false;
  const auto* p = static_cast<const uint8_t*>(DamePunteroValorAjuste(p_ajuste, t, LOCAL));
  if (p == nullptr) return false;
  const INF_ADIC_AJUSTE& i = p_ajuste->inf_adic;
  switch (tipo) {
    case DBOOL:
    case DBITSIMPLE:
      // Gives false without a report, where the general value text reports the same value and
      // gives true.
      if (p[0] > 1) return false;
      texto = TextoBool(i.p_adic_bool, p[0]);
      return true;
    case DDWORDENUM_MED:
      TextoOpcionObligatoria(texto, i.p_adic_dword_enum_Med, LeeEntero32(p), true,
                             "i != p_adic_dword_enum_Med->num_ops");
      return true;
    case DDWORDENUM_SEN:
      TextoOpcionObligatoria(texto, i.p_adic_dword_enum_Sen, LeeEntero32(p), true,
                             "i != p_adic_dword_enum_Sen->num_ops");
      return true;
    default:
      // The type filter above leaves only DBYTEENUM, DWORDENUM, DDWORDENUM and DDWORDENUM_RESET
      // for this branch, which all use this record. An unknown value gives the "<<!!op=%d >>" text
      // and still true.
      DameTextoOpcion(texto, i.p_adic_dword_enum->p_ops_enum, i.p_adic_dword_enum->num_ops,
                      static_cast<int32_t>(LeeAncho(p, tipo)));
      return true;
  }
}

void DameTextoOpcionUnidBit(std::string& texto, NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem,
                            int32_t valor) {
  // The arguments go on unchecked: the setting and its record must exist, and ind_tabla must be a
  // real table, as -1 is not resolved here.
  TextoOpcionUnidBit(texto, p_ajuste, ind_tabla, loc_rem, valor);
}

bool DameTextoOpcion(std::string& texto, const OPCION_ENUM* ops, int32_t num_ops, int32_t valor) {
  // The first match wins if a value is repeated, and a null list counts as empty.
  for (int32_t i = 0; ops != nullptr && i < num_ops; ++i) {
    if (ops[i].valor == valor) {
      texto = Campo(ops[i].texto);
      return true;
    }
  }
  // Written even on failure, so callers that ignore the result still show the number: value 7
  // gives "<<!!op=7 >>".
  texto = Formato("<<!!op=%d >>", valor);
  return false;
}

const char* DameNombreTipoAjuste(int32_t tipo_aj) {
  for (const NombreTipo& n : kNombresTipos) {
    if (n.tipo == tipo_aj) return n.nombre;
  }
  ASERCION_TEXTO(false, Formato("tipo_aj=%d", tipo_aj).c_str());
  return "?????";
}

bool DameTipoYTamanioAjuste(std::string& texto, int32_t* tam, const NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr) return false;
  texto = DameNombreTipoAjuste(p_ajuste->tipo_aj);
  if (tam != nullptr) *tam = Dame_tam_dato_COM(p_ajuste);
  return true;
}

bool DameDescripcionRemotaAjuste(DESC_DATO_REMOTO* desc, const NODO_AJUSTE* p_ajuste) {
  if (desc == nullptr || p_ajuste == nullptr || p_ajuste->p_LD == nullptr) return false;
  const LOGICAL_DEVICE* p_LD = p_ajuste->p_LD;
  // The manager gets the description's own buffer and its size. PonTextosOpcionesBool relies on
  // this to find out whether a text was written.
  return PreguntasGestor().TipoDatoAjuste(&desc->IDTipoDatoRemoto, desc->texto, sizeof desc->texto,
                                          p_ajuste->acro_aju, p_LD->clave_LD, SesionInt(p_LD));
}

bool DameTipoDatoRemoto(std::string& texto, int32_t* tam, int32_t* codigo, const NODO_AJUSTE* /*p_ajuste*/,
                        const DESC_DATO_REMOTO& desc) {
  // Starting from the caller's code keeps it unchanged when the kind is unknown, and the local
  // copy lets codigo be null.
  int32_t c = codigo != nullptr ? *codigo : 0;
  const int32_t n = DameTamTipoDatoRemoto(texto, &c, desc);
  if (tam != nullptr) *tam = n;
  if (codigo != nullptr) *codigo = c;
  return true;
}

int32_t DameTamTipoDatoRemoto(std::string& texto, int32_t* codigo, const DESC_DATO_REMOTO& desc, bool avisa) {
  for (const TipoDatoRemoto& f : kTiposDatoRemoto) {
    if (f.id != desc.IDTipoDatoRemoto) continue;
    texto = f.texto;
    if (codigo != nullptr) *codigo = f.codigo;
    return f.tam;
  }
  if (avisa) MensajeBox("%s????", Campo(desc.texto).c_str());
  texto = Formato("!!IDTipoDatoRemoto=%d", desc.IDTipoDatoRemoto);
  return 0;
}

int32_t DameTamTipoDato(int32_t tipo) {
  if (tipo == 0) return 1;
  if (tipo == 1 || tipo == 2) return 4;
  ASERCION_TEXTO(false, "false");
  return 0;
}

bool ConvierteValorAjusteACID(std::string& texto, NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  if (p_ajuste == nullptr) return false;
  // These reports tell a wrong current table apart from a wrong request; the function is stopped
  // by ResuelveTabla, which tests the range again.
  if (p_ajuste->tiene_tablas && ind_tabla == -1 && p_ajuste->p_LD != nullptr) {
    ASERCION_TEXTO(p_ajuste->p_LD->cur_tab < p_ajuste->p_LD->n_tablas,
                   "p_ajuste->p_LD->cur_tab < p_ajuste->p_LD->n_tablas");
    ASERCION_TEXTO(p_ajuste->p_LD->cur_tab >= 0, "p_ajuste->p_LD->cur_tab >= 0");
  }
  const int32_t t = ResuelveTabla(p_ajuste, ind_tabla);
  if (t < 0) return false;
  // A missing PC value and one marked invalid are both refused, so nothing doubtful is written to
  // the exchange file.
  if (!Bit(p_ajuste->bits_valor_PC, t) || Bit(p_ajuste->bits_inv, t)) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  const CID_TK* cid = p_ajuste->p_cid_tk;
  if (cid == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste->p_cid_tk != NULL");
    return false;
  }
  std::string valor;
  // Values are asked for with con_textos false, so an enumeration gives its number and not its
  // option text, and with formateado true, so a dump can never get into the file.
  switch (cid->func_conv) {
    case -1:
    case 0:
    case 2:
    case 4:
    case 5:
      if (!TextoValor(valor, p_ajuste, false, LOCAL, t, true)) return false;
      texto = std::move(valor);
      return true;
    case 1: {
      const std::string* factor = Parametro(cid, 1);
      if (factor == nullptr || !TextoValor(valor, p_ajuste, false, LOCAL, t, true)) return false;
      // The product is taken from the formatted text, so it has only the decimals shown. A value
      // of "2.50" with factor "1000" gives "2500.000000".
      texto = Formato("%lf", TextoADecimal(valor.c_str()) * TextoADecimal(factor->c_str()));
      return true;
    }
    case 3: {
      // The two bytes are read directly as hour and minute below, which makes sense for this type
      // alone.
      if (p_ajuste->tipo_aj != DHHMM00) {
        ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DHHMM00");
        return false;
      }
      const auto* p = static_cast<const uint8_t*>(DamePunteroValorAjuste(p_ajuste, t, LOCAL));
      if (p == nullptr) return false;
      // Minutes since midnight: 07:30 gives 7 * 60 + 30 = "450".
      texto = Formato("%d", p[0] * 60 + p[1]);
      return true;
    }
    case 6:
      if (!TextoValor(valor, p_ajuste, false, LOCAL, t, true)) return false;
      // Adds one to the value and writes it as a real: "3" becomes "4.000000".
      texto = Formato("%lf", TextoADecimal(valor.c_str()) + 1);
      return true;
    case 8: {
      const auto* p = static_cast<const uint8_t*>(DamePunteroValorAjuste(p_ajuste, t, LOCAL));
      if (p == nullptr) return false;
      return MapeaOpcionCID(texto, p_ajuste, cid, p);
    }
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

void DameTextoTablaActiva(std::string& texto, int32_t ind_tabla) {
  // Tables count from 0 inside and from 1 on screen, so table 0 shows as 1.
  texto = Formato(TraduceFormato("Tabla %d activa"), ind_tabla + 1);
}

bool DameTextoOpcionMando(std::string& texto, const NODO_ACCION* p_accion, bool elegida) {
  if (p_accion == nullptr || p_accion->inf_adic.p == nullptr) return false;
  if (p_accion->tipo_acc != A_MANDO_LOGICO) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  const ADIC_AMANDOLOGICO* m = p_accion->inf_adic.p_adic_AMandoLogico;
  if (elegida) {
    const int32_t indice = m->valor;
    // Nothing chosen is a normal state, so it gives false without a report.
    if (indice == INDICE_NINGUNO) return false;
    // An option left vacant has no text to show.
    ASERCION_TEXTO(indice != INDICE_VACANTE, "indice != INDICE_VACANTE");
    // This range test is what protects the array; the assertion before it only reports.
    if (indice < 0 || indice >= m->num_mandos || m->p_mandos == nullptr) return false;
    texto = Campo(m->p_mandos[indice].texto);
    return true;
  }
  const REC_MANDO* rec = DameREC_MANDOdeAcronimo(m->acro, p_accion->p_LD);
  // The state texts come from the device's command record, found by acronym, and not from the
  // action's own list used for the chosen option.
  if (rec == nullptr || rec->num_estados < 1 || rec->estados_mando == nullptr) return false;
  const int estado = DameIndiceOpcionMando(p_accion);
  if (estado < 0 || estado >= rec->num_estados) return false;
  texto = Campo(rec->estados_mando[estado].texto);
  return true;
}

int32_t DameMaximoOsciloInt32(NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr) return 0;
  // Only reported: the calculation goes on, since it does not use the table of this setting.
  ASERCION_TEXTO(p_ajuste->tiene_tablas == false, "p_ajuste->tiene_tablas == false");
  if (p_ajuste->tipo_aj != DINT32 || p_ajuste->inf_adic.p == nullptr) {
    ASERCION_TEXTO(p_ajuste->tipo_aj == DINT32, "p_ajuste->tipo_aj == DINT32");
    return 0;
  }
  // The result whenever the model's limit cannot be worked out, so a missing or unfilled
  // record-number setting does not block editing.
  const int32_t propio = p_ajuste->inf_adic.p_adic_int32->val_sup;
  LOGICAL_DEVICE* p_LD = p_ajuste->p_LD;
  NODO_AJUSTE* p_num =
      p_LD != nullptr ? BuscaAjustePorAcronimo("IAJSOSCNUM", p_LD->p_grp_ajs) : nullptr;
  if (p_num == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste_condicionante != NULL");
    return propio;
  }
  ASERCION_TEXTO(p_num->tiene_tablas == false, "p_ajuste_condicionante->tiene_tablas == false");
  if (p_num->tipo_aj != DDWORDENUM || p_num->inf_adic.p == nullptr) {
    ASERCION_TEXTO(p_num->tipo_aj == DDWORDENUM, "p_ajuste_condicionante->tipo_aj == DDWORDENUM");
    return propio;
  }
  // Bit 0 and table 0 because the number setting has no tables. An empty PC copy is normal and is
  // not reported.
  if (!Bit(p_num->bits_valor_PC, 0)) return propio;
  const auto* p = static_cast<const uint8_t*>(DamePunteroValorAjuste(p_num, 0, LOCAL));
  if (p == nullptr) return propio;
  // A model with no limit known keeps the setting's own.
  const int32_t limite = DameLimiteOsciloPorModelo(LeeEntero32(p), p_LD);
  // The model's limit replaces the setting's own, even when it is higher: with an own maximum of
  // 100, a limit of 150 gives 150 and a limit of 0 gives 100.
  return limite > 0 ? limite : propio;
}

std::string TextoMaximoOsciloInt32(NODO_AJUSTE* p_ajuste) {
  return Formato("%d", DameMaximoOsciloInt32(p_ajuste));
}

int32_t DameTipoMagnitud(int32_t num_mag_univ, const LOGICAL_DEVICE* p_LD) {
  const REC_MAG* mag = BuscaMagnitudPorNumUniv(p_LD, num_mag_univ);
  return mag != nullptr ? mag->tipo_mag : MFLOAT;
}

bool EsEstadoDiscreto(const NODO_ESTADO* p_est) {
  if (p_est == nullptr) return false;
  // Every known type is listed, including those that give false, so that a newly added one is
  // reported until it is placed here.
  switch (p_est->tipo_est) {
    case EBIT_BMP:
    case EBIT_TEXTO:
    case EENTERO_ENUM_TEXTO:
      return true;
    case EFLOAT:
    case EFECHA_HORA:
    case EFLOAT_ANG360:
    case EENTERO:
    case EFLOAT_ANG_RE_IM:
    case EFLOAT_ANG_ANG:
    case EFLOAT_FAC_RTS:
    case EFLOAT_FAC_ENUM:
      return false;
    default:
      ASERCION_TEXTO(false, "FALSE");
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

bool DameTipoDatoEstado(std::string& texto, const NODO_ESTADO* p_est) {
  if (p_est == nullptr) return false;
  // Bit and date types have no numeric kind: they give false and the text is not touched.
  switch (p_est->tipo_est) {
    case EFLOAT:
    case EFLOAT_ANG360:
    case EFLOAT_ANG_RE_IM:
    case EFLOAT_ANG_ANG:
    case EFLOAT_FAC_RTS:
    case EFLOAT_FAC_ENUM:
      texto = "TIPOFLOAT";
      return true;
    case EENTERO:
    case EENTERO_ENUM_TEXTO:
      texto = "TIPOINT";
      return true;
    case EBIT_BMP:
    case EBIT_TEXTO:
    case EFECHA_HORA:
      return false;
    default:
      ASERCION_TEXTO(false, "FALSE");
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

bool PonTextosOpcionesBool(NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr || p_ajuste->p_LD == nullptr) return false;
  const int32_t tipo_equipo = p_ajuste->p_LD->tipo_equipo;
  // A device code above TIPO_PUQ is taken as unknown and reported, while a known device without
  // this feature gives false quietly.
  if (tipo_equipo > TIPO_PUQ) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  if (tipo_equipo != TIPO_SEF && tipo_equipo != TIPO_XUM) return false;
  static constexpr char kSinTexto[] = "nohaytexto";
  DESC_DATO_REMOTO desc;
  // The mark goes in before the query, with its final zero (11 bytes), so that a description
  // without a text can be recognised afterwards.
  std::memcpy(desc.texto, kSinTexto, sizeof kSinTexto);
  if (!DameDescripcionRemotaAjuste(&desc, p_ajuste)) return false;
  // The mark is still there, so the description brought no text and the setting keeps its own.
  if (std::strncmp(desc.texto, kSinTexto, sizeof desc.texto) == 0) return false;
  if (p_ajuste->tipo_aj != DBOOL) {
    ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DBOOL");
    return false;
  }
  // The received text may fill its 256 bytes with no final zero, so its length is limited before
  // printing. snprintf then cuts it to the setting's field and closes it.
  std::snprintf(p_ajuste->texto, sizeof p_ajuste->texto, "%.*s",
                static_cast<int>(strnlen(desc.texto, sizeof desc.texto)), desc.texto);
  return true;
}

bool DameTextoComunGrupo(std::string& texto, GRUPO_AJUSTES* p_grp, int32_t loc_rem, int32_t ind_tabla) {
  if (p_grp == nullptr) return false;
  // The text runs through the whole walk, subgroups included: it holds the mark until the first
  // value is found and the common value after that.
  for (int32_t i = 0; p_grp->hijos != nullptr && i < p_grp->num_elems_agr_aju; ++i) {
    const ELEM_AGR& hijo = p_grp->hijos[i];
    if (hijo.tipo == D_GRUPO_AJUSTES) {
      // A difference inside a subgroup settles the answer for the whole group, so the walk stops
      // here.
      if (!DameTextoComunGrupo(texto, static_cast<GRUPO_AJUSTES*>(hijo.p), loc_rem, ind_tabla)) return false;
      continue;
    }
    if (hijo.tipo != D_AJUSTE) {
      ASERCION_TEXTO(false, "FALSE");
      return false;
    }
    std::string valor;
    // Settings without a text are skipped and cannot break the match. If no setting has one, the
    // result is true with the mark still in the text, which the caller must check for. The texts
    // follow the list's switch, so dumps are compared when it is 0.
    if (!DameTextoValorAjuste(valor, static_cast<NODO_AJUSTE*>(hijo.p), true, loc_rem, ind_tabla)) continue;
    // With values "A", "A", "B", the first replaces the mark, the second matches and the third
    // gives false, leaving "A" in the text.
    if (texto == kTextoComunSinFijar) {
      texto = std::move(valor);
    } else if (texto != valor) {
      return false;
    }
  }
  return true;
}
