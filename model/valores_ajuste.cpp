/*
 * Stores, checks, defaults and serialises setting values, each kept as a device copy and a PC
 * copy. For most types a copy is a run of equal elements, one per table, addressed by table index
 * times element size; the logic types keep records and go through their converters. A received
 * value passes the size, copy and table checks, then the check of its type, before it lands in its
 * slot. Presence, validity and difference are one bit per table beside the data, so code that
 * writes a slot must also set its presence bit and have the difference refreshed. Defaults go to
 * the PC copy alone.
 */
#include "model/valores_ajuste.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/TarsyFendral.h"
#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "core/texto_bits.h"
#include "core/validadores.h"
#include "model/condicionados.h"
#include "model/diferencias_ajuste.h"
#include "model/logica_com.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"

namespace {

// Size of the stored element. The size in communication is the setting's long_max, so the two can
// differ.
constexpr int32_t kTamTextoOs8x = 128;
// Size in communication: fifteen characters and a closing zero. In memory the same address takes 4
// bytes.
constexpr int32_t kTamIpAscii = 16;

// Borrowed pointers into the buffers of the setting's record. Both are null for a type without
// byte copies.
struct CopiasValor {
  uint8_t* rele = nullptr;
  uint8_t* pc = nullptr;
};

// Fits any record that has the two buffers under these names, which lets the switch below treat
// unrelated records alike.
template <class R>
CopiasValor De(const R* r) {
  if (r == nullptr) return {};
  return {r->p_datos_Rele, r->p_datos_PC};
}

// The byte copies of the types whose copies are arrays of elements.
CopiasValor DameCopias(const NODO_AJUSTE* a) {
  // The member read here must match tipo_aj. A new array type needs a case both here and in
  // DameTamElementoAjuste: one gives the start of the copy, the other the step between tables.
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  switch (a->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
      return De(i.p_adic_bool);
    case DBITS:
      return De(i.p_adic_bits);
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      return De(i.p_adic_float);
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      return De(i.p_adic_float_fac);
    case DFLOAT_CON_UNIDBIT:
      return De(i.p_adic_float_UNIDBIT);
    case DFLOAT_CON_UNID3FASES:
      return De(i.p_adic_float_UNID3FASES);
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      return De(i.p_adic_float_selector);
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      return De(i.p_adic_dword_enum);
    case DDWORDENUM_MED:
      return De(i.p_adic_dword_enum_Med);
    case DDWORDENUM_SEN:
      return De(i.p_adic_dword_enum_Sen);
    case DDWORDENUM_CON_UNIDBIT:
      return De(i.p_adic_dword_enum_UNIDBIT);
    case DOS8XASCII:
      return De(i.p_adic_OS8XAscii);
    case DHHMM00:
      return De(i.p_adic_hhmm);
    case DMASCS:
      return De(i.p_adic_masc);
    case DINT32:
      return De(i.p_adic_int32);
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      return De(i.p_adic_dir_ip);
    case DDIR_MAC:
      return De(i.p_adic_dir_mac);
    default:
      return {};
  }
}

// AlmacenaValorAjuste and PonValorPorDefecto branch on this before using DameCopias, which gives
// null pointers for these types.
bool EsLogica(int32_t tipo) {
  return tipo == DEDS || tipo == DSDS || tipo == DLEDS || tipo == DSDSLEDS || tipo == DEDS8KVE;
}

// At least 1, so slot 0 exists for every setting, and at most 32, because each table has one bit
// in the 32-bit flag words. A device with 40 tables counts as 32.
int32_t NumTablas(const NODO_AJUSTE* a) {
  if (!a->tiene_tablas || a->p_LD == nullptr || a->p_LD->n_tablas < 1) return 1;
  return std::min<int32_t>(a->p_LD->n_tablas, 32);
}

bool CopiaValida(int32_t loc_rem) {
  const bool ok = loc_rem == REMOTO || loc_rem == LOCAL;
  ASERCION_TEXTO(ok, "loc_rem == REMOTO || loc_rem == LOCAL");
  return ok;
}

// For a setting without tables the count is 1, so table 0 alone passes. The check runs before any
// shift by the table number.
bool TablaValida(const NODO_AJUSTE* a, int32_t ind_tabla) {
  const bool ok = ind_tabla >= 0 && ind_tabla < NumTablas(a);
  ASERCION_TEXTO(ok, a->tiene_tablas ? "ind_tabla < tot_tablas" : "ind_tabla == 0");
  return ok;
}

// Allows half a step beyond each end, so a limit that suffered rounding still passes: 0.5 to 10
// with step 0.1 accepts about 0.45 to 10.05. Whether the value falls on a step is not checked. NaN
// fails both comparisons and is out of range.
bool EnRango(float v, const LIMITES_FLOAT& lim) {
  const double medio = static_cast<double>(lim.incr) / 2;
  return static_cast<double>(v) >= static_cast<double>(lim.val_inf) - medio &&
         static_cast<double>(v) <= static_cast<double>(lim.val_sup) + medio;
}

// Computed in 64 bits because x - inf can exceed 32: with limits at both ends of the type the
// distance is 4294967295.
bool Int32Valido(int32_t v, const ADIC_INT32* r) {
  const int64_t inf = r->val_inf;
  const int64_t sup = r->val_sup;
  const int64_t x = v;
  if (x < inf || x > sup) return false;
  // A range of one value needs no step, so this comes before the step is looked at.
  if (inf == sup) return true;
  ASERCION_TEXTO(r->incr != 0, "p_adic_int32->incr != 0");
  // A zero step would divide by zero below; after the report the lower limit is the one value
  // accepted.
  if (r->incr == 0) return x == inf;
  // Steps count from the lower limit: for 10 to 50 in steps of 20, 30 passes, and 35 fails because
  // 25 leaves a remainder of 5.
  return (x - inf) % static_cast<int64_t>(r->incr) == 0;
}

// The address text of a DDIR_IP_ASCII answer: four decimal numbers 0 to 255
// separated by dots within the first 15 bytes, every byte ASCII.
bool LeeIpAscii(const uint8_t* origen, uint8_t ip[4]) {
  // Fifteen bytes are copied and a zero added, so the scan below ends even when the device sent no
  // terminator.
  char texto[kTamIpAscii];
  std::memcpy(texto, origen, kTamIpAscii - 1);
  texto[kTamIpAscii - 1] = '\0';
  // Covers the bytes behind the address as well, which the parser itself does not look at.
  for (char c : texto) {
    if (static_cast<unsigned char>(c) >= 128) return false;
  }
  const char* p = texto;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && *p++ != '.') return false;
    if (*p < '0' || *p > '9') return false;
    int v = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + (*p++ - '0');
      // Tested after every digit, so a long run of digits is refused before v can overflow.
      if (v > 255) return false;
    }
    // Written as each part is read, so a failure leaves ip partly filled. That is why ValorValido
    // parses into a scratch array before the store parses into the element.
    ip[i] = static_cast<uint8_t>(v);
  }
  return true;
}

// Narrow values are widened without sign: a stored byte of FF reads as 255, and the option list of
// a DBYTEENUM must hold 255 to match it.
uint32_t LeeAncho(const uint8_t* p, int32_t ancho) {
  if (ancho == 1) return p[0];
  if (ancho == 2) return Lee16(p);
  return Lee32(p);
}

// Keeps the low bytes of v when the field is narrower.
void EscribeAncho(uint8_t* p, int32_t ancho, uint32_t v) {
  if (ancho == 1) {
    p[0] = static_cast<uint8_t>(v);
  } else if (ancho == 2) {
    Escribe16(p, static_cast<uint16_t>(v));
  } else {
    Escribe32(p, v);
  }
}

// Has to agree with the sizes DameTamElementoAjuste gives for the same types, otherwise
// neighbouring tables would overlap.
int32_t AnchoEnum(int32_t tipo) { return tipo == DBYTEENUM ? 1 : tipo == DWORDENUM ? 2 : 4; }

// The check of a received value of an array type; true for the types that
// are stored unchecked.
bool ValorValido(const NODO_AJUSTE* a, const uint8_t* o, bool* comprobado) {
  *comprobado = true;
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  switch (a->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
      return o[0] <= 1;
    case DFLOAT:
      return EnRango(LeeRealAjuste(o), i.p_adic_float->lim);
    case DFLOAT_CON_UNIDBIT:
      // Accepted if it fits either unit, without asking the selectors which one applies, so the
      // result does not depend on the selector having arrived first. The next type and
      // DDWORDENUM_CON_UNIDBIT follow the same rule.
      return EnRango(LeeRealAjuste(o), i.p_adic_float_UNIDBIT->lim[0]) ||
             EnRango(LeeRealAjuste(o), i.p_adic_float_UNIDBIT->lim[1]);
    case DFLOAT_CON_UNID3FASES:
      return EnRango(LeeRealAjuste(o), i.p_adic_float_UNID3FASES->lim[0]) ||
             EnRango(LeeRealAjuste(o), i.p_adic_float_UNID3FASES->lim[1]);
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET: {
      const ADIC_ENUM* r = i.p_adic_dword_enum;
      return ExisteOpcion(r->num_ops, r->p_ops_enum,
                          static_cast<int32_t>(LeeAncho(o, AnchoEnum(a->tipo_aj))));
    }
    case DDWORDENUM_MED:
      return ExisteOpcion(i.p_adic_dword_enum_Med->num_ops, i.p_adic_dword_enum_Med->p_ops_enum, LeeEntero32(o));
    case DDWORDENUM_SEN:
      return ExisteOpcion(i.p_adic_dword_enum_Sen->num_ops, i.p_adic_dword_enum_Sen->p_ops_enum, LeeEntero32(o));
    case DDWORDENUM_CON_UNIDBIT: {
      const ADIC_ENUM_UNIDBIT* r = i.p_adic_dword_enum_UNIDBIT;
      return ExisteOpcion(r->num_ops[0], r->p_ops_enum[0], LeeEntero32(o)) ||
             ExisteOpcion(r->num_ops[1], r->p_ops_enum[1], LeeEntero32(o));
    }
    case DINT32:
      return Int32Valido(LeeEntero32(o), i.p_adic_int32);
    case DDIR_IP_ASCII: {
      uint8_t ip[4];
      return LeeIpAscii(o, ip);
    }
    default:
      *comprobado = false;
      // Tells the caller that nothing was compared, so an existing invalid mark is neither
      // confirmed nor cleared.
      return true;
  }
}

ResultadoAlmacena AlmacenaLogica(NODO_AJUSTE* a, int32_t tamanio, int32_t t, const uint8_t* origen,
                                 int32_t loc_rem) {
  // The decoders only read the buffer.
  auto* buffer = const_cast<uint8_t*>(origen);
  bool leido = false;
  switch (a->tipo_aj) {
    case DEDS:
      leido = ConvierteEdsCom(a->inf_adic.p_adic_EDs, buffer, a, tamanio, BUFFER_A_DATOS, loc_rem);
      break;
    case DSDS:
      // DSDS and DLEDS hold one set of outputs per table and are given that set. The other logic
      // types pass their whole record and name the copy instead.
      leido = ConvierteSdsCom(DameSalidasTabla(a, t, loc_rem), buffer, a, tamanio, BUFFER_A_DATOS);
      break;
    case DLEDS:
      leido = ConvierteLedsCom(DameSalidasTabla(a, t, loc_rem), buffer, a, tamanio, BUFFER_A_DATOS);
      break;
    case DSDSLEDS:
      leido = ConvierteSdsLedsCom(a->inf_adic.p_adic_SdsLeds, buffer, a, tamanio, BUFFER_A_DATOS, loc_rem);
      break;
    default:
      leido = ConvierteEds8KveCom(a->inf_adic.p_adic_Eds8Kve, buffer, a, tamanio, BUFFER_A_DATOS, loc_rem);
      break;
  }
  // Leaves before the presence bit and the difference change, so a refused buffer does not make a
  // slot count as filled.
  if (!leido) return ResultadoAlmacena::Rechazado;
  uint32_t& presentes = loc_rem == REMOTO ? a->bits_valor_rele : a->bits_valor_PC;
  presentes |= 1u << t;
  // Puts the inputs of the PC copy in order before the difference is refreshed on the next line.
  if (a->tipo_aj == DSDS || a->tipo_aj == DLEDS) RecalculaMascarasSdsLeds(a, LOCAL);
  ActualizaDiferenciaAjuste(a, t);
  return ResultadoAlmacena::Valido;
}

// n is the number of outputs; n_or and n_and are the input slots of each one. An output may lack
// either list.
void Ordena(SALIDA_LOGICA* s, int32_t n, int32_t n_or, int32_t n_and) {
  if (s == nullptr) return;
  for (int32_t i = 0; i < n; ++i) {
    if (s[i].p_B_AND != nullptr) OrdenaYQuitaDuplicados(n_and, s[i].p_B_AND, true);
    if (s[i].p_B_OR != nullptr) OrdenaYQuitaDuplicados(n_or, s[i].p_B_OR, true);
  }
}

// Bits outside 0..31 are skipped, since the shift would be undefined. The other bits of the
// register keep their state.
void PonBitMascara(uint8_t* p, int32_t bit, bool valor) {
  if (bit < 0 || bit > 31) return;
  uint32_t m = Lee32(p);
  m = valor ? (m | (1u << bit)) : (m & ~(1u << bit));
  Escribe32(p, m);
}

// The alternate of a real setting: the other end of its range from the one
// its default sits on.
float RealAlternativo(const LIMITES_FLOAT& lim) {
  // Compared with the step as tolerance instead of exactly. For a range 1 to 5, a default of 1
  // gives 5, while defaults of 3 or 5 give 1.
  return FloatIgualesConPaso(lim.val_def, lim.val_inf, lim.incr) ? lim.val_sup : lim.val_inf;
}

// The first option, or the second when the first is the default (and there
// is a second).
template <class R>
uint32_t EnumAlternativo(const R* r, int32_t val_def) {
  if (r->p_ops_enum == nullptr || r->num_ops < 1) return static_cast<uint32_t>(val_def);
  // Options 4 and 7 with default 4 give 7, and with default 7 give 4. With 4 as the one option the
  // default itself is returned, so the alternate can equal the default.
  const bool segunda = r->p_ops_enum[0].valor == val_def && r->num_ops > 1;
  return static_cast<uint32_t>(segunda ? r->p_ops_enum[1].valor : r->p_ops_enum[0].valor);
}

// A 'K' real of a live device keeps, as its default, the value the device
// holds for the slot, when the relay copy holds one.
bool CopiaValorReleK(NODO_AJUSTE* a, int32_t t, uint8_t* e) {
  // Reads the plain real record, so it suits DFLOAT and DFACTOR_DE_FLOAT alone. On false, e is
  // untouched and the caller writes the profile default.
  const ADIC_FLOAT* r = a->inf_adic.p_adic_float;
  if (!TieneAtributo(r->atributos, 'K') || DameTipoSesionLD(a->p_LD) != SES_PROCOME30) return false;
  if ((a->bits_valor_rele & (1u << t)) == 0 || r->p_datos_Rele == nullptr) return false;
  // Elements are 4 bytes, so slot 3 starts at byte 12.
  std::memcpy(e, r->p_datos_Rele + 4 * static_cast<std::size_t>(t), 4);
  return true;
}

// The unit whose default a unit-conditioned setting takes in a table: the one
// its selectors hold in the PC copy, else the one their defaults give.
int32_t UnidadPorDefecto(NODO_AJUSTE* a, int32_t t) {
  // 2 means that the PC copy holds no selector value. When setting many defaults, the result
  // therefore depends on whether the selectors already have theirs.
  int32_t u = DameValorCondicionanteEnTabla(a, t, LOCAL);
  if (u == 2) u = DameValorSelectorUnidad(a, t);
  const bool ok = u == 0 || u == 1;
  ASERCION_TEXTO(ok, "unidad == 0 || unidad == 1");
  return ok ? u : -1;
}

// e must point at the whole element of table t in the PC copy. The unit-conditioned types, the
// reals with a factor and DBITS ignore alt and take their default.
void PonDefectoElemento(NODO_AJUSTE* a, int32_t t, uint8_t* e, bool alt) {
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  switch (a->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE: {
      // Reduced to 0 or 1 first, so that 1 - d below is the opposite value.
      const uint8_t d = i.p_adic_bool->val_def != 0 ? 1 : 0;
      e[0] = alt ? static_cast<uint8_t>(1 - d) : d;
      return;
    }
    case DBITS: {
      const ADIC_BITS* r = i.p_adic_bits;
      // Changes the bits the profile describes and leaves the others as they were. Bit 10 is mask
      // 04 of byte 1; a bit beyond the element's bytes is skipped.
      for (int32_t k = 0; r->p_ops_0_1 != nullptr && k < r->num_bits; ++k) {
        const int32_t bit = r->p_ops_0_1[k].num_bit;
        if (bit < 0 || bit >= r->num_bytes * 8) continue;
        const auto m = static_cast<uint8_t>(1u << (bit % 8));
        if (r->p_ops_0_1[k].val_def != 0) {
          e[bit / 8] |= m;
        } else {
          e[bit / 8] &= static_cast<uint8_t>(~m);
        }
      }
      return;
    }
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      // The alternate is tested first, so a 'K' setting gives up the device value when an
      // alternate is asked for.
      if (alt) {
        EscribeRealAjuste(e, RealAlternativo(i.p_adic_float->lim));
      } else if (!CopiaValorReleK(a, t, e)) {
        EscribeRealAjuste(e, i.p_adic_float->lim.val_def);
      }
      return;
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      // The stored value includes the factor of the PC copy: a default of 5 with factor 100 is
      // written as 500.
      EscribeRealAjuste(e, i.p_adic_float_fac->lim.val_def * DameFactorAjuste(a, LOCAL));
      return;
    case DFLOAT_CON_UNIDBIT: {
      const int32_t u = UnidadPorDefecto(a, t);
      // An unresolved unit gives -1, which must not index lim; the element then gets 0.
      EscribeRealAjuste(e, u < 0 ? 0.0f : i.p_adic_float_UNIDBIT->lim[u].val_def);
      return;
    }
    case DFLOAT_CON_UNID3FASES: {
      const int32_t u = UnidadPorDefecto(a, t);
      EscribeRealAjuste(e, u < 0 ? 0.0f : i.p_adic_float_UNID3FASES->lim[u].val_def);
      return;
    }
    case DDWORDENUM_CON_UNIDBIT: {
      const int32_t u = UnidadPorDefecto(a, t);
      Escribe32(e, u < 0 ? 0u : static_cast<uint32_t>(i.p_adic_dword_enum_UNIDBIT->val_def[u]));
      return;
    }
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      EscribeRealAjuste(e, alt ? RealAlternativo(i.p_adic_float_selector->lim) : i.p_adic_float_selector->lim.val_def);
      return;
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET: {
      const ADIC_ENUM* r = i.p_adic_dword_enum;
      EscribeAncho(e, AnchoEnum(a->tipo_aj),
                   alt ? EnumAlternativo(r, r->val_def)
                       : static_cast<uint32_t>(r->val_def));
      return;
    }
    case DDWORDENUM_MED: {
      const ADIC_ENUM_MED* r = i.p_adic_dword_enum_Med;
      Escribe32(e, alt ? EnumAlternativo(r, r->val_def) : static_cast<uint32_t>(r->val_def));
      return;
    }
    case DDWORDENUM_SEN: {
      const ADIC_ENUM_SEN* r = i.p_adic_dword_enum_Sen;
      Escribe32(e, alt ? EnumAlternativo(r, r->val_def) : static_cast<uint32_t>(r->val_def));
      return;
    }
    case DINT32: {
      const ADIC_INT32* r = i.p_adic_int32;
      int32_t v = r->val_def;
      // The lower limit, unless the default already sits there: 0 to 9 with default 0 gives 9,
      // with default 4 gives 0.
      if (alt) v = r->val_inf == r->val_def ? r->val_sup : r->val_inf;
      Escribe32(e, static_cast<uint32_t>(v));
      return;
    }
    case DOS8XASCII: {
      const ADIC_OS8XASCII* r = i.p_adic_OS8XAscii;
      // Cleared first because the alternate writes a single character at most; when long_max is 1
      // it stays an empty text.
      std::memset(e, 0, kTamTextoOs8x);
      if (!alt) {
        std::memcpy(e, r->val_def, kTamTextoOs8x);
      } else if (r->long_max != 1) {
        e[0] = 'A';
      }
      return;
    }
    case DHHMM00: {
      const ADIC_HHMM* r = i.p_adic_hhmm;
      e[0] = r->hora;
      // Changes the minute so that the alternate differs from any default: 08:30 becomes 08:00,
      // and 08:00 becomes 08:01.
      e[1] = alt ? static_cast<uint8_t>(r->minuto == 0 ? 1 : 0) : r->minuto;
      e[2] = 0;
      return;
    }
    case DMASCS: {
      const ADIC_MASC* r = i.p_adic_masc;
      // The default clears every listed bit and the alternate sets it; unlisted bits are kept.
      // Register k starts at byte 4 * k.
      for (int32_t k = 0; r->p_mascs != nullptr && k < r->num_regs; ++k) {
        const MASCARA& m = r->p_mascs[k];
        for (int32_t b = 0; m.p_bits != nullptr && b < m.num_bits; ++b) PonBitMascara(e + 4 * k, m.p_bits[b].valor, alt);
      }
      return;
    }
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      if (alt) {
        // The character '3' is byte 51, so the alternate address reads 51.51.51.51.
        std::memset(e, '3', 4);
      } else {
        std::memcpy(e, i.p_adic_dir_ip->val_def, 4);
      }
      return;
    case DDIR_MAC:
      if (alt) {
        std::memset(e, '3', 6);
      } else {
        std::memcpy(e, i.p_adic_dir_mac->mac_def, 6);
      }
      return;
    default:
      return;
  }
}

// Fills every input slot with REF_NINGUNA rather than 0, so an empty input cannot be taken for a
// reference to number 0.
void VaciaSalidas(SALIDA_LOGICA* s, int32_t n, int32_t n_or, int32_t n_and, int32_t modo) {
  if (s == nullptr) return;
  for (int32_t k = 0; k < n; ++k) {
    for (int32_t j = 0; s[k].p_B_OR != nullptr && j < n_or; ++j) s[k].p_B_OR[j] = REF_NINGUNA;
    for (int32_t j = 0; s[k].p_B_AND != nullptr && j < n_and; ++j) s[k].p_B_AND[j] = REF_NINGUNA;
    s[k].cuarto = 0;
    s[k].or_and = modo;
  }
}

// Defaults of the logic settings, whose copies are records.
void PonDefectoLogica(NODO_AJUSTE* a, int32_t primera, int32_t fin, bool alt) {
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  switch (a->tipo_aj) {
    // One record for the whole setting: the table range is ignored and presence is bit 0.
    case DEDS: {
      ADIC_EDS* r = i.p_adic_EDs;
      for (int32_t k = 0; r->p_elem_log != nullptr && k < r->num_EDs_log_real; ++k) {
        r->p_elem_log[k].ED_fis_PC = 0;
        r->p_elem_log[k].neg_PC = false;
      }
      a->bits_valor_PC |= 1u;
      return;
    }
    case DSDS: {
      const ADIC_SDS* r = i.p_adic_SDs;
      // Each table has its own outputs, so just the tables of the range are emptied and marked.
      for (int32_t t = primera; t < fin; ++t) {
        VaciaSalidas(DameSalidasTabla(a, t, LOCAL), r->num_SDs_fis, r->num_SDs_B_OR, r->num_SDs_B_AND, VAL_OR);
        a->bits_valor_PC |= 1u << t;
      }
      return;
    }
    case DLEDS: {
      const ADIC_LEDS* r = i.p_adic_LEDs;
      for (int32_t t = primera; t < fin; ++t) {
        VaciaSalidas(DameSalidasTabla(a, t, LOCAL), r->num_LEDs_fis, r->num_LEDs_B_OR, r->num_LEDs_B_AND, 1);
        a->bits_valor_PC |= 1u << t;
      }
      return;
    }
    case DSDSLEDS: {
      ADIC_SDSLEDS* r = i.p_adic_SdsLeds;
      // Copied record by record count from the profile's defaults. If those are missing, the PC
      // records stay as they are.
      if (r->p_datos_sds_PC != nullptr && r->p_datos_sds_val_def != nullptr) {
        std::memcpy(r->p_datos_sds_PC, r->p_datos_sds_val_def, sizeof(DATOS_SDS) * static_cast<std::size_t>(r->num_Sds_fis));
      }
      if (r->p_datos_leds_PC != nullptr && r->p_datos_leds_val_def != nullptr) {
        std::memcpy(r->p_datos_leds_PC, r->p_datos_leds_val_def,
                    sizeof(DATOS_LEDS) * static_cast<std::size_t>(r->num_Leds_fis));
      }
      a->bits_valor_PC |= 1u;
      return;
    }
    default: {  // DEDS8KVE
      ADIC_EDS8KVE* r = i.p_adic_Eds8Kve;
      for (int32_t k = 0; r->p_datos_eds8kve_PC != nullptr && k < r->num_Eds8Kve_fis; ++k) {
        // Value-initialised as a whole before the operator is set, so nothing of the former record
        // survives. The alternate differs in the operator alone.
        r->p_datos_eds8kve_PC[k] = DATOS_ED8KVE_FIS{};
        r->p_datos_eds8kve_PC[k].or_and = alt ? VAL_AND : VAL_OR;
      }
      a->bits_valor_PC |= 1u;
      return;
    }
  }
}

}  // namespace

// Lee32 settles the byte order and memcpy moves the bits into a float, which avoids an aliased or
// unaligned read.
float LeeRealAjuste(const uint8_t* p) {
  float f = 0;
  const uint32_t v = Lee32(p);
  std::memcpy(&f, &v, sizeof f);
  return f;
}

void EscribeRealAjuste(uint8_t* p, float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, sizeof v);
  Escribe32(p, v);
}

// Bytes one table takes in a copy; 0 for logic settings, unknown types and a setting without its
// record. Every offset into a copy is built on this number, so changing a size moves all tables
// after the first.
int32_t DameTamElementoAjuste(const NODO_AJUSTE* a) {
  if (a == nullptr || a->inf_adic.p == nullptr) return 0;
  switch (a->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
    case DBYTEENUM:
      return 1;
    case DWORDENUM:
      return 2;
    case DBITS:
      return a->inf_adic.p_adic_bits->num_bytes;
    case DFLOAT:
    case DFLOAT_CON_FAC:
    case DFACTOR_DE_FLOAT:
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DFLOAT_CON_FAC_RG_FIX:
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET:
    case DDWORDENUM_CON_UNIDBIT:
    case DINT32:
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      return 4;
    case DOS8XASCII:
      return kTamTextoOs8x;
    case DHHMM00:
      return 3;
    case DMASCS:
      // Zero registers give size 0, which is legitimate for this type and is let through by the
      // checks in Dame_tam_dato_COM and PonValorPorDefecto.
      return 4 * a->inf_adic.p_adic_masc->num_regs;
    case DDIR_MAC:
      return 6;
    default:
      return 0;
  }
}

int32_t Dame_tam_dato_COM(const NODO_AJUSTE* a) {
  if (a != nullptr && EsLogica(a->tipo_aj)) return Dame_tam_dato_COM_Logica(a);
  int32_t tam = DameTamElementoAjuste(a);
  if (a != nullptr && a->inf_adic.p != nullptr) {
    // The two types whose size in communication differs from their element: a text travels with
    // long_max bytes, an address text with 16 instead of 4.
    if (a->tipo_aj == DOS8XASCII) tam = a->inf_adic.p_adic_OS8XAscii->long_max;
    if (a->tipo_aj == DDIR_IP_ASCII) tam = kTamIpAscii;
  }
  ASERCION_TEXTO(tam > 0 || (a != nullptr && a->tipo_aj == DMASCS), "FALSE");
  return tam;
}

void* DamePunteroValorAjuste(NODO_AJUSTE* a, int32_t ind_tabla, int32_t loc_rem) {
  if (a == nullptr || a->inf_adic.p == nullptr || !CopiaValida(loc_rem) || !TablaValida(a, ind_tabla)) {
    return nullptr;
  }
  // The last three types return the setting's whole record, the same pointer for both copies and
  // not value bytes, so the caller must know the type before casting.
  switch (a->tipo_aj) {
    case DSDS:
    case DLEDS:
      return DameSalidasTabla(a, ind_tabla, loc_rem);
    case DEDS:
    case DSDSLEDS:
    case DEDS8KVE:
      return a->inf_adic.p;
    default:
      break;
  }
  const CopiasValor c = DameCopias(a);
  uint8_t* copia = loc_rem == REMOTO ? c.rele : c.pc;
  const int32_t ancho = DameTamElementoAjuste(a);
  ASERCION_TEXTO(copia != nullptr && ancho > 0, "FALSE");
  if (copia == nullptr || ancho <= 0) return nullptr;
  // Table 3 of a DINT32 starts at byte 12. Widened to size_t before multiplying, so the product is
  // not computed in 32 bits.
  return copia + static_cast<std::size_t>(ind_tabla) * static_cast<std::size_t>(ancho);
}

bool ValorAjusteABufferCom(uint8_t* destino, void* elemento, NODO_AJUSTE* a, int32_t tamanio) {
  if (a == nullptr || destino == nullptr || elemento == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste != NULL && buffer != NULL");
    return false;
  }
  const int32_t tam = Dame_tam_dato_COM(a);
  // The size must match exactly, because it is also the number of bytes the conversions write to
  // destino.
  const bool tam_ok = tam > 0 && tamanio == tam;
  ASERCION_TEXTO(tam_ok, "tamanio_com == Dame_tam_dato_COM (p_ajuste)");
  if (!tam_ok) return false;
  switch (a->tipo_aj) {
    // For DEDS, DSDSLEDS and DEDS8KVE the PC copy of the record is sent and elemento is not read;
    // DSDS and DLEDS send the outputs elemento points to.
    case DEDS:
      return ConvierteEdsCom(a->inf_adic.p_adic_EDs, destino, a, tamanio, DATOS_A_BUFFER, LOCAL);
    case DSDS:
      return ConvierteSdsCom(static_cast<SALIDA_LOGICA*>(elemento), destino, a, tamanio, DATOS_A_BUFFER);
    case DLEDS:
      return ConvierteLedsCom(static_cast<SALIDA_LOGICA*>(elemento), destino, a, tamanio, DATOS_A_BUFFER);
    case DSDSLEDS:
      return ConvierteSdsLedsCom(a->inf_adic.p_adic_SdsLeds, destino, a, tamanio, DATOS_A_BUFFER, LOCAL);
    case DEDS8KVE:
      return ConvierteEds8KveCom(a->inf_adic.p_adic_Eds8Kve, destino, a, tamanio, DATOS_A_BUFFER, LOCAL);
    case DDIR_IP_ASCII: {
      const auto* ip = static_cast<const uint8_t*>(elemento);
      char texto[kTamIpAscii + 8];
      std::snprintf(texto, sizeof texto, "%03d.%03d.%03d.%03d", ip[0], ip[1], ip[2], ip[3]);
      std::memcpy(destino, texto, kTamIpAscii);
      return true;
    }
    default:
      // A text sends its first long_max bytes; for the other types here the element is sent whole.
      std::memcpy(destino, elemento, static_cast<std::size_t>(tamanio));
      return true;
  }
}

ResultadoAlmacena AlmacenaValorAjuste(NODO_AJUSTE* a, bool recibido, int32_t tamanio, int32_t t,
                                      const uint8_t* origen, int32_t loc_rem) {
  if (!recibido) return ResultadoAlmacena::NoRecibido;
  if (a == nullptr || a->inf_adic.p == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste != NULL && p_ajuste->inf_adic.p != NULL");
    return ResultadoAlmacena::Rechazado;
  }
  // Everything that could make the store run past either side is checked
  // before anything changes.
  const int32_t tam = Dame_tam_dato_COM(a);
  const bool tam_ok = tam > 0 && tamanio == tam;
  ASERCION_TEXTO(tam_ok, "tamanio == Dame_tam_dato_COM (p_ajuste)");
  if (!tam_ok || origen == nullptr || !CopiaValida(loc_rem) || !TablaValida(a, t)) {
    return ResultadoAlmacena::Rechazado;
  }
  // Taken before an element pointer is requested: these types have no flat element, and their
  // converters check the content.
  if (EsLogica(a->tipo_aj)) return AlmacenaLogica(a, tamanio, t, origen, loc_rem);
  auto* e = static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, loc_rem));
  if (e == nullptr) return ResultadoAlmacena::Rechazado;

  const uint32_t bit = 1u << t;
  uint32_t& presentes = loc_rem == REMOTO ? a->bits_valor_rele : a->bits_valor_PC;
  presentes |= bit;
  bool comprobado = false;
  const bool valido = ValorValido(a, origen, &comprobado);
  const int32_t ancho = DameTamElementoAjuste(a);
  if (valido) {
    // The invalid mark speaks of the device copy, so storing a PC value leaves it alone, as does a
    // type that is not checked.
    if (comprobado && loc_rem == REMOTO) a->bits_inv &= ~bit;
    if (a->tipo_aj == DDIR_IP_ASCII) {
      // The text is converted to the 4 bytes of the element. It cannot fail here, since
      // ValorValido has already parsed the same bytes.
      LeeIpAscii(origen, e);
    } else {
      // A DOS8XASCII text shorter than its element ends in zeros.
      std::memset(e, 0, static_cast<std::size_t>(ancho));
      // The smaller size protects both sides: a text may be shorter than its 128-byte element.
      std::memcpy(e, origen, static_cast<std::size_t>(std::min(tamanio, ancho)));
    }
  } else if (loc_rem == REMOTO) {
    // Kept as it came, so that the views show what the device holds.
    a->bits_inv |= bit;
    // For the checked types the received size equals the element, except DDIR_IP_ASCII, where 16
    // bytes arrive and the first 4 characters are kept.
    std::memcpy(e, origen, static_cast<std::size_t>(ancho));
  } else {
    // A bad PC value is replaced by the default of this table alone. The recount is switched off
    // because the difference is refreshed once below.
    PonValorPorDefecto(a, t, t + 1, false, false);
  }
  presentes |= bit;
  ActualizaDiferenciaAjuste(a, t);
  return valido ? ResultadoAlmacena::Valido : ResultadoAlmacena::Invalido;
}

// Walks the tree once and keeps pointers to its settings, so the index must not outlive the tree,
// and settings added later are not in it.
IndiceAjustes::IndiceAjustes(GRUPO_AJUSTES* p_grp) {
  if (p_grp != nullptr) Agrega(p_grp, 0);
}

void IndiceAjustes::Agrega(GRUPO_AJUSTES* p_grp, int32_t profundidad) {
  // A tree deeper than any profile describes is a broken tree, not a reason
  // to exhaust the stack.
  if (profundidad > 256 || p_grp->hijos == nullptr) return;
  for (int32_t k = 0; k < p_grp->num_elems_agr_aju; ++k) {
    const ELEM_AGR& h = p_grp->hijos[k];
    if (h.p == nullptr) continue;
    // The kind stored beside the pointer decides the cast, so it has to match the node. Entries of
    // another kind are skipped.
    if (h.tipo == D_AJUSTE) {
      auto* a = static_cast<NODO_AJUSTE*>(h.p);
      // The length is bounded by the array, so an acronym that fills it without a closing zero is
      // still read correctly.
      ajustes_.Agrega(std::string_view(a->acro_aju, strnlen(a->acro_aju, sizeof a->acro_aju)), a);
    } else if (h.tipo == D_GRUPO_AJUSTES) {
      Agrega(static_cast<GRUPO_AJUSTES*>(h.p), profundidad + 1);
    }
  }
}

NODO_AJUSTE* IndiceAjustes::Busca(const char* acro) const {
  if (acro == nullptr) return nullptr;
  NODO_AJUSTE* const* a = ajustes_.Busca(acro, pista_);
  return a != nullptr ? *a : nullptr;
}

// True says that the setting exists, not that the value was accepted: the result of the store is
// dropped, so a caller that needs it must use AlmacenaValorAjuste.
bool AlmacenaValorRecibidoAjuste(const IndiceAjustes& indice, bool recibido, int32_t tamanio, const char* acro,
                                 int32_t ind_tabla, const uint8_t* origen, int32_t loc_rem) {
  NODO_AJUSTE* a = indice.Busca(acro);
  if (a == nullptr) return false;
  AlmacenaValorAjuste(a, recibido, tamanio, ind_tabla, origen, loc_rem);
  return true;
}

bool AlmacenaValorRecibidoAjuste(GRUPO_AJUSTES* p_grp, bool recibido, int32_t tamanio, const char* acro,
                                 int32_t ind_tabla, const uint8_t* origen, int32_t loc_rem) {
  if (p_grp == nullptr || acro == nullptr) return false;
  // Searches the tree on every call; the overload with an index avoids that for a series of
  // values.
  NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, p_grp);
  if (a == nullptr) return false;
  AlmacenaValorAjuste(a, recibido, tamanio, ind_tabla, origen, loc_rem);
  return true;
}

bool ExisteOpcion(int32_t num_ops, const OPCION_ENUM* p_ops_enum, int32_t valor) {
  // No options with a null list is a legitimate empty list: nothing is reported and no value
  // exists in it.
  const bool legible = num_ops >= 0 && (p_ops_enum != nullptr || num_ops == 0);
  ASERCION_TEXTO(legible, "::AfxIsValidAddress (p_ops_enum, num_ops * sizeof (opsenum) )");
  if (!legible) return false;
  for (int32_t k = 0; k < num_ops; ++k) {
    if (p_ops_enum[k].valor == valor) return true;
  }
  return false;
}

// Covers the tables from primera up to but not including fin. Callers that refresh the difference
// themselves pass recuenta as false.
void PonValorPorDefecto(NODO_AJUSTE* a, int32_t primera, int32_t fin, bool recuenta, bool alternativa) {
  if (a == nullptr || a->inf_adic.p == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste != NULL && p_ajuste->inf_adic.p != NULL");
    return;
  }
  // Started by the companion tool with its CID table, only the settings it
  // can map back take the alternate value.
  if (const TarsyFendral* f = TarsyFendralPrograma();
      f != nullptr && f->EsParametrosCompletos() != 0 && f->GetCSVCID2Tarsy() != nullptr) {
    alternativa = alternativa && a->p_cid_tk != nullptr;
  }
  const bool tipo_conocido = a->tipo_aj <= DDWORDENUM_CON_UNIDBIT;
  ASERCION_TEXTO(tipo_conocido, "p_ajuste->tipo_aj <= 62");
  if (!tipo_conocido) return;
  // An empty range passes. The upper bound keeps both the writes and the bit shifts below within
  // the setting's tables.
  const bool rango_ok = primera >= 0 && primera <= fin && fin <= NumTablas(a);
  ASERCION_TEXTO(rango_ok, "ind_tabla < tot_tablas");
  if (!rango_ok) return;
  if (EsLogica(a->tipo_aj)) {
    PonDefectoLogica(a, primera, fin, alternativa);
    if (recuenta) {
      // The records of DEDS, DSDSLEDS and DEDS8KVE are slot 0 alone.
      const bool por_tabla = a->tipo_aj == DSDS || a->tipo_aj == DLEDS;
      for (int32_t t = por_tabla ? primera : 0; t < (por_tabla ? fin : 1); ++t) ActualizaDiferenciaAjuste(a, t);
    }
    return;
  }
  const int32_t ancho = DameTamElementoAjuste(a);
  uint8_t* pc = DameCopias(a).pc;
  // DMASCS and DBITS may describe no registers or bytes. With width 0 the loop then writes no data
  // but still marks the tables as present.
  const bool tipo_ok = pc != nullptr && (ancho > 0 || a->tipo_aj == DMASCS || a->tipo_aj == DBITS);
  ASERCION_TEXTO(tipo_ok, "FALSE");
  if (!tipo_ok) return;
  for (int32_t t = primera; t < fin; ++t) {
    PonDefectoElemento(a, t, pc + static_cast<std::size_t>(t) * static_cast<std::size_t>(ancho), alternativa);
    // Set before the recount, so that the difference is worked out with the slot already marked as
    // filled.
    a->bits_valor_PC |= 1u << t;
    if (recuenta) ActualizaDiferenciaAjuste(a, t);
  }
}

void RecalculaMascarasSdsLeds(NODO_AJUSTE* a, int32_t copia) {
  const bool ok = a != nullptr && a->inf_adic.p != nullptr && (a->tipo_aj == DSDS || a->tipo_aj == DLEDS);
  ASERCION_TEXTO(ok, "p_ajuste->tipo_aj == DSDS || p_ajuste->tipo_aj == DLEDS");
  if (!ok) return;
  // 1 selects the PC copy and any other number the device copy.
  const int32_t loc_rem = copia == 1 ? LOCAL : REMOTO;
  // Goes through every table of that copy, not just the one last stored; an absent set of outputs
  // is skipped by Ordena.
  for (int32_t t = 0; t < NumTablas(a); ++t) {
    SALIDA_LOGICA* s = DameSalidasTabla(a, t, loc_rem);
    if (a->tipo_aj == DSDS) {
      const ADIC_SDS* r = a->inf_adic.p_adic_SDs;
      Ordena(s, r->num_SDs_fis, r->num_SDs_B_OR, r->num_SDs_B_AND);
    } else {
      const ADIC_LEDS* r = a->inf_adic.p_adic_LEDs;
      Ordena(s, r->num_LEDs_fis, r->num_LEDs_B_OR, r->num_LEDs_B_AND);
    }
  }
}

// Compares the REF_NUMERO part alone, so entries that differ just in their other bits count as
// duplicates. The stable sort keeps their order, and the one that came first survives with its own
// extra bits.
void OrdenaYQuitaDuplicados(int32_t n, uint32_t* entradas, bool rellena) {
  if (entradas == nullptr || n <= 0) return;
  std::stable_sort(entradas, entradas + n,
                   [](uint32_t x, uint32_t y) { return (x & REF_NUMERO) < (y & REF_NUMERO); });
  int32_t unicos = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (unicos > 0 && (entradas[unicos - 1] & REF_NUMERO) == (entradas[k] & REF_NUMERO)) continue;
    // unicos never runs ahead of k, so compacting in place does not overwrite an entry still to be
    // read.
    entradas[unicos++] = entradas[k];
  }
  // Numbers 7, 3, 7, 3 become 3, 7 and two freed slots. With rellena those get the highest number
  // the mask allows, so another sort leaves them at the end; without it they get 0. Their
  // remaining bits are kept.
  const uint32_t numero = rellena ? REF_NUMERO : 0u;
  for (int32_t k = unicos; k < n; ++k) entradas[k] = (entradas[k] & ~REF_NUMERO) | numero;
}
