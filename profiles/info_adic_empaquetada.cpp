/*
 * Flattens the type-dependent extra data of a setting, a state or an action into a block of bytes.
 * Each of the three public functions empties the caller's vector through a Bloque, lets a switch
 * on the type choose which pointer of inf_adic to follow, and returns the size written. The block
 * carries neither its type nor field marks, so whoever reads it must know the type and follow the
 * same order; the counts go before the lists they govern. A missing record or an unknown type is
 * reported and gives size 0, but so do, unreported, the state types that have no extra data.
 */
#include "profiles/info_adic_empaquetada.h"

#include <cstring>

#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "profiles/descriptores_ajuste.h"

namespace {

// Appends to a vector it only refers to, which must outlive it. Numbers go through Palabra as 32
// bits; nothing is padded or aligned, so a field after a text has no fixed offset.
class Bloque {
 public:
  // Emptying here makes each conversion replace the block of the one before, even when it then
  // fails.
  explicit Bloque(std::vector<uint8_t>& b) : b_(b) { b_.clear(); }

  // The conversion to unsigned keeps the two's complement pattern: -1 becomes FFFFFFFF.
  void Entero(int32_t v) { Palabra(static_cast<uint32_t>(v)); }
  void Natural(uint32_t v) { Palabra(v); }
  void Real(float v) {
    uint32_t u;
    // Copies the bit pattern of the float. A cast would convert the value instead: 1.0 has to be
    // written as 3F800000, not as 1.
    std::memcpy(&u, &v, sizeof u);
    Palabra(u);
  }
  void Byte(uint8_t v) { b_.push_back(v); }
  // Bytes as they lie in memory, with no length and no terminator: the reader has to know n from
  // the type or from a count written before.
  void Bytes(const void* p, std::size_t n) {
    const auto* q = static_cast<const uint8_t*>(p);
    b_.insert(b_.end(), q, q + n);
  }
  // A text field: its characters up to the terminator (never past the field)
  // and one zero byte.
  template <std::size_t N>
  void Texto(const char (&campo)[N]) {
    // "Hz" in a field of 8 takes 3 bytes. A field filled to its end without a terminator takes N +
    // 1, and an empty one just the zero.
    Bytes(campo, strnlen(campo, N));
    Byte(0);
  }
  // Always 20 bytes: four reals and the number of decimals.
  void Limites(const LIMITES_FLOAT& lim) {
    Real(lim.val_inf);
    Real(lim.val_sup);
    Real(lim.incr);
    Real(lim.val_def);
    Entero(lim.num_decs);
  }
  // Writes no count, as the callers put it earlier in the block. Each option is its value and its
  // text: 3 with "ON" takes 7 bytes. A null list adds nothing.
  void Opciones(const OPCION_ENUM* ops, int32_t n) {
    for (int32_t i = 0; ops != nullptr && i < n; ++i) {
      Entero(ops[i].valor);
      Texto(ops[i].texto);
    }
  }
  int32_t Tamanio() const { return static_cast<int32_t>(b_.size()); }

 private:
  void Palabra(uint32_t u) { Anade32(&b_, u); }
  std::vector<uint8_t>& b_;
};

// A record that should exist and is missing: reported, empty block.
bool Existe(const void* p, const char* asercion) {
  // Each case calls this before its first write, so returning on false leaves the block empty and
  // not half written.
  if (p != nullptr) return true;
  ASERCION_TEXTO(false, asercion);
  return false;
}

// Types that share a record share a case. The type itself is not written, so a block of one cannot
// be told from a block of another in the same case.
void EmpaquetaAjuste(Bloque& b, int32_t tipo_aj, const INF_ADIC_AJUSTE_PRC& inf) {
  switch (tipo_aj) {
    case DBOOL:
    case DBITSIMPLE: {
      const auto* r = inf.p_adic_bool;
      // Both types use the same record; only the text of the report differs. With "NO", "SI" and a
      // default of 1 the block has 3 + 3 + 1 = 7 bytes.
      if (!Existe(r, tipo_aj == DBOOL ? "p_adic_bool != NULL" : "p_adic_bitsimple != NULL")) return;
      b.Texto(r->texto_0);
      b.Texto(r->texto_1);
      b.Byte(r->val_def);
      return;
    }
    case DBITS: {
      const auto* r = inf.p_adic_bits;
      if (!Existe(r, "p_adic_bits != NULL")) return;
      b.Entero(r->num_bytes);
      b.Entero(r->num_bits);
      // The list goes by num_bits; num_bytes is only copied. Each bit takes its number, three
      // texts and one byte for the default.
      for (int32_t i = 0; r->p_ops_0_1 != nullptr && i < r->num_bits; ++i) {
        const BIT_PRC& bit = r->p_ops_0_1[i];
        b.Entero(bit.num_bit);
        b.Texto(bit.texto);
        b.Texto(bit.texto_0);
        b.Texto(bit.texto_1);
        b.Byte(bit.val_def);
      }
      return;
    }
    case DFLOAT:
    case DFACTOR_DE_FLOAT: {
      const auto* r = inf.p_adic_float;
      if (!Existe(r, "p_adic_float != NULL")) return;
      // 20 bytes of limits and 4 of attributes, 24 in all.
      b.Limites(r->lim);
      b.Natural(r->atributos);
      return;
    }
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX: {
      const auto* r = inf.p_adic_float_fac;
      if (!Existe(r, "p_adic_float_fac != NULL")) return;
      b.Limites(r->lim);
      b.Real(r->factor);
      b.Entero(r->num_facs);
      // The loops go by the counts alone, so num_facs and num_rangos must be within the sizes of
      // the record's arrays.
      for (int32_t i = 0; i < r->num_facs; ++i) b.Texto(r->acros_facs[i]);
      b.Entero(r->num_rangos);
      for (int32_t i = 0; i < r->num_rangos; ++i) b.Texto(r->acros_rangos[i]);
      // Comes after two lists of variable length, so it can be found only by walking through them.
      b.Natural(r->atributos);
      return;
    }
    case DFLOAT_CON_UNIDBIT: {
      const auto* r = inf.p_adic_float_UNIDBIT;
      if (!Existe(r, "p_adic_float_UNIDBIT != NULL")) return;
      // Both sets of limits go before both unit texts: the first text starts at byte 40. Index 0
      // and index 1 must stay in step between the two pairs.
      b.Limites(r->lim[0]);
      b.Limites(r->lim[1]);
      b.Texto(r->unids[0]);
      b.Texto(r->unids[1]);
      b.Texto(r->acro_unid_bit);
      return;
    }
    case DFLOAT_CON_UNID3FASES: {
      const auto* r = inf.p_adic_float_UNID3FASES;
      if (!Existe(r, "p_adic_float_UNID3FASES != NULL")) return;
      b.Limites(r->lim[0]);
      b.Limites(r->lim[1]);
      b.Texto(r->unids[0]);
      b.Texto(r->unids[1]);
      // The layout up to here is that of DFLOAT_CON_UNIDBIT; this type ends in two acronyms
      // instead of one.
      b.Texto(r->acro_selector);
      b.Texto(r->acro_numerado);
      return;
    }
    case DFACTOR_DE_FLOAT_CON_SELECTOR: {
      const auto* r = inf.p_adic_float_selector;
      if (!Existe(r, "p_adic_float_selector != NULL")) return;
      b.Limites(r->lim);
      b.Texto(r->acro_selector);
      b.Entero(r->num_pares);
      // Two parallel arrays are interleaved, giving the same value and text pairs that Opciones
      // writes. Two pairs with one-letter texts take 2 * (4 + 2) = 12 bytes after the count.
      for (int32_t i = 0; i < r->num_pares; ++i) {
        b.Entero(r->valores[i]);
        b.Texto(r->textos[i]);
      }
      return;
    }
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET: {
      const auto* r = inf.p_adic_enum;
      if (!Existe(r, "p_adic_enum != NULL")) return;
      b.Entero(r->num_ops);
      // Written as 32 bits for the byte and word types too, so the width of the setting does not
      // show in the block.
      b.Entero(r->val_def);
      b.Opciones(r->p_ops_enum, r->num_ops);
      return;
    }
    case DDWORDENUM_MED: {
      const auto* r = inf.p_adic_enum_Med;
      if (!Existe(r, "p_adic_enum_Med != NULL")) return;
      // The class text goes first, so the count that follows has no fixed offset, unlike in the
      // plain enumerations.
      b.Texto(r->clases);
      b.Entero(r->num_ops);
      b.Entero(r->val_def);
      b.Opciones(r->p_ops_enum, r->num_ops);
      return;
    }
    case DDWORDENUM_SEN: {
      const auto* r = inf.p_adic_enum_Sen;
      if (!Existe(r, "p_adic_enum_Sen != NULL")) return;
      b.Texto(r->clases_1);
      b.Texto(r->clases_2);
      b.Entero(r->num_ops);
      b.Entero(r->val_def);
      b.Opciones(r->p_ops_enum, r->num_ops);
      return;
    }
    case DDWORDENUM_CON_UNIDBIT: {
      const auto* r = inf.p_adic_enum_UNIDBIT;
      if (!Existe(r, "p_adic_enum_UNIDBIT != NULL")) return;
      // Both counts and both defaults form a fixed head of 16 bytes, before either list. With
      // counts 2 and 3, the first two options after it belong to index 0 and the next three to
      // index 1.
      b.Entero(r->num_ops[0]);
      b.Entero(r->num_ops[1]);
      b.Entero(r->val_def[0]);
      b.Entero(r->val_def[1]);
      b.Opciones(r->p_ops_enum[0], r->num_ops[0]);
      b.Opciones(r->p_ops_enum[1], r->num_ops[1]);
      b.Texto(r->unids[0]);
      b.Texto(r->unids[1]);
      b.Texto(r->acro_unid_bit);
      return;
    }
    case DOS8XASCII: {
      const auto* r = inf.p_adic_OS8XAscii;
      if (!Existe(r, "p_adic_OS8XAscii != NULL")) return;
      // Exactly long_max bytes of the field, terminator included.
      int32_t n = r->long_max;
      // Brought into the range from 0 to the size of the field before it is written, so the count
      // in the block equals the bytes that follow. A long_max of -1 gives a count of 0 and no
      // bytes.
      if (n < 0) n = 0;
      if (n > static_cast<int32_t>(sizeof r->val_def)) n = sizeof r->val_def;
      b.Entero(n);
      b.Bytes(r->val_def, static_cast<std::size_t>(n));
      return;
    }
    case DHHMM00: {
      const auto* r = inf.p_adic_hhmm;
      if (!Existe(r, "p_adic_hhmm != NULL")) return;
      // Two single bytes, not words: the whole block has 2 bytes.
      b.Byte(r->hora);
      b.Byte(r->minuto);
      return;
    }
    case DMASCS: {
      const auto* r = inf.p_adic_masc;
      if (!Existe(r, "p_adic_masc != NULL")) return;
      b.Entero(r->num_mascs);
      // A list within a list: the bits of each mask come right after its own count, before the
      // next mask, so the block can be read in one pass.
      for (int32_t i = 0; r->p_masc != nullptr && i < r->num_mascs; ++i) {
        const MASCARA_PRC& m = r->p_masc[i];
        b.Entero(m.numero);
        b.Texto(m.texto);
        b.Entero(m.num_bits);
        for (int32_t j = 0; m.p_bits_prc != nullptr && j < m.num_bits; ++j) {
          b.Entero(m.p_bits_prc[j].bit);
          b.Texto(m.p_bits_prc[j].texto);
        }
      }
      return;
    }
    case DEDS: {
      const auto* r = inf.p_adic_EDs;
      if (!Existe(r, "p_adic_EDs != NULL")) return;
      b.Entero(r->num_grupos);
      for (int32_t i = 0; i < r->num_grupos; ++i) b.Entero(r->tams_grupos[i]);
      // The sum is taken from the record and not added up here from the sizes just written.
      b.Entero(r->suma_tams);
      b.Entero(r->val_max);
      b.Entero(r->num_elems);
      for (int32_t i = 0; r->p_elem_log != nullptr && i < r->num_elems; ++i) {
        b.Entero(r->p_elem_log[i].numero);
        b.Texto(r->p_elem_log[i].texto);
        b.Entero(r->p_elem_log[i].valor);
      }
      return;
    }
    case DLEDS: {
      const auto* r = inf.p_adic_LEDs;
      if (!Existe(r, "p_adic_LEDs != NULL")) return;
      // Three words of the record and a constant one, always 16 bytes.
      b.Entero(r->num_leds);
      b.Entero(r->num_2);
      b.Entero(r->num_3);
      // The fourth word of the block carries no meaning for the model.
      b.Entero(0);
      return;
    }
    case DSDSLEDS: {
      const auto* r = inf.p_adic_SdsLeds;
      if (!Existe(r, "p_adic_SdsLeds != NULL")) return;
      // The head describes the two families in turn, each with its groups, their sizes and its
      // number of elements. The option lists follow, and then the defaults, which need the counts
      // of the head to be read.
      b.Entero(r->num_grupos_sds);
      for (int32_t i = 0; i < r->num_grupos_sds; ++i) b.Entero(r->tams_sds[i]);
      b.Entero(r->num_sds);
      b.Entero(r->num_grupos_leds);
      for (int32_t i = 0; i < r->num_grupos_leds; ++i) b.Entero(r->tams_leds[i]);
      b.Entero(r->num_leds);
      b.Opciones(r->sds_elems_log, r->num_sds);
      b.Opciones(r->leds_elems_log, r->num_leds);
      // One default record per group, not per element. The entries are an array of fixed length,
      // so no count is written for them.
      for (int32_t i = 0; r->p_datos_sds_val_def != nullptr && i < r->num_grupos_sds; ++i) {
        const DATOS_SDS& d = r->p_datos_sds_val_def[i];
        for (uint32_t e : d.entradas) b.Natural(e);
        b.Entero(d.or_and);
        b.Entero(d.tiempo);
      }
      for (int32_t i = 0; r->p_datos_leds_val_def != nullptr && i < r->num_grupos_leds; ++i) {
        const DATOS_LEDS& d = r->p_datos_leds_val_def[i];
        for (uint32_t e : d.entradas) b.Natural(e);
        b.Entero(d.or_and);
        // The LED records have this word between the operator and the time; the SDS records above
        // do not, so the two lists have different steps.
        b.Entero(d.memorizado);
        b.Entero(d.tiempo);
      }
      return;
    }
    case DEDS8KVE: {
      const auto* r = inf.p_adic_Eds8Kve;
      if (!Existe(r, "p_adic_Eds8Kve != NULL")) return;
      b.Entero(r->num_grupos);
      // Same start as DEDS, but without the sum and the maximum, and with elements written as
      // value and text.
      for (int32_t i = 0; i < r->num_grupos; ++i) b.Entero(r->tams_grupos[i]);
      b.Entero(r->num_elems);
      b.Opciones(r->eds8kve_elems_log, r->num_elems);
      return;
    }
    case DINT32: {
      const auto* r = inf.p_adic_int32;
      if (!Existe(r, "p_adic_int32 != NULL")) return;
      // Same order as Limites, but in integers and without decimals: 16 bytes.
      b.Entero(r->val_inf);
      b.Entero(r->val_sup);
      b.Entero(r->incr);
      b.Entero(r->val_def);
      return;
    }
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK: {
      const auto* r = inf.p_adic_dir_ip;
      if (!Existe(r, "p_adic_dir_ip != NULL")) return;
      // Copied byte by byte and not through Palabra, so the address keeps the order it has in the
      // record.
      b.Bytes(r->val_def, sizeof r->val_def);
      return;
    }
    case DDIR_MAC: {
      const auto* r = inf.p_adic_dir_mac;
      if (!Existe(r, "p_adic_dir_mac != NULL")) return;
      // The default goes before the lower and upper bounds here, while in the numeric types it
      // goes after them.
      b.Bytes(r->val_def, sizeof r->val_def);
      b.Bytes(r->val_inf, sizeof r->val_inf);
      b.Bytes(r->val_sup, sizeof r->val_sup);
      return;
    }
    // A known type that is not expected here: it is reported by an assertion, apart from the
    // unknown types below, and its block stays empty.
    case DSDS:
      ASERCION_TEXTO(false, "FALSE");
      return;
    default:
      SWITCH_FALLIDO();
      return;
  }
}

// Works as EmpaquetaAjuste does, on the records of the states.
void EmpaquetaEstado(Bloque& b, int32_t tipo_est, const INF_ADIC_ESTADO_PRC& inf) {
  switch (tipo_est) {
    // These types have no extra data: an empty block is their right result, so nothing is
    // reported.
    case EBIT_TEXTO:
    case EFECHA_HORA:
    case EFECHA_HORA_MAXIM:
      return;
    case EBIT_BMP: {
      const auto* r = inf.p_adic_EBitBmpPrc;
      if (!Existe(r, "p_adic_EBitBmpPrc != NULL")) return;
      b.Entero(r->bmp_0);
      b.Entero(r->bmp_1);
      return;
    }
    case EFLOAT:
    case EFLOAT_ANG360:
    case EENTERO: {
      const auto* r = inf.p_adic_EFloatPrc;
      // The integer type is read through the float pointer too; the name in the report is the only
      // difference.
      if (!Existe(r, tipo_est == EENTERO ? "p_adic_EEnteroPrc != NULL" : "p_adic_EFloatPrc != NULL")) return;
      b.Real(r->factor);
      b.Entero(r->num_decs);
      return;
    }
    case EENTERO_ENUM_TEXTO: {
      const auto* r = inf.p_adic_EEnteroEnumTextoPrc;
      if (!Existe(r, "p_adic_EEnteroEnumTextoPrc != NULL")) return;
      b.Entero(r->num_textos);
      b.Opciones(r->pares, r->num_textos);
      return;
    }
    case EFLOAT_ANG_RE_IM: {
      const auto* r = inf.p_adic_EFloatAngReImPrc;
      if (!Existe(r, "p_adic_EFloatAngReImPrc != NULL")) return;
      // The number of acronyms is fixed by the record, so no count is written.
      for (const auto& acro : r->acros) b.Texto(acro);
      b.Entero(r->num_decs);
      return;
    }
    case EFLOAT_ANG_ANG: {
      const auto* r = inf.p_adic_EFloatAngAngPrc;
      if (!Existe(r, "p_adic_EFloatAngAngPrc != NULL")) return;
      b.Texto(r->acro);
      b.Entero(r->num_decs);
      return;
    }
    case EFLOAT_FAC_RTS: {
      const auto* r = inf.p_adic_EFloatFacPrc;
      if (!Existe(r, "p_adic_EFloatFacPrc != NULL")) return;
      b.Real(r->factor);
      b.Entero(r->num_facs);
      for (int32_t i = 0; i < r->num_facs; ++i) b.Texto(r->acros_facs[i]);
      b.Entero(r->num_divs);
      for (int32_t i = 0; i < r->num_divs; ++i) b.Texto(r->acros_divs[i]);
      // The decimals close the block in this type and in the next, after lists whose length
      // varies.
      b.Entero(r->num_decs);
      return;
    }
    case EFLOAT_FAC_ENUM: {
      const auto* r = inf.p_adic_EFloatFacEnumPrc;
      if (!Existe(r, "p_adic_EFloatFacEnumPrc != NULL")) return;
      b.Real(r->factor);
      b.Texto(r->acro_selector);
      b.Entero(r->num_filas);
      b.Entero(r->num_columnas);
      // Row by row: with 2 rows and 3 columns, the fifth text is acros[1][1]. Both sizes go before
      // the texts because the reader needs the columns to split them.
      for (int32_t i = 0; i < r->num_filas; ++i) {
        for (int32_t j = 0; j < r->num_columnas; ++j) b.Texto(r->acros[i][j]);
      }
      b.Entero(r->num_decs);
      return;
    }
    default:
      SWITCH_FALLIDO();
      return;
  }
}

// The common start of four action types; a change here moves everything after it in all of them.
void EmpaquetaCabeceraAccion(Bloque& b, const CABECERA_ACCION& cab) {
  b.Texto(cab.acro);
  b.Texto(cab.texto);
  b.Texto(cab.unidades);
  b.Entero(cab.valor);
}

// The header goes first where the type has one, and then what is particular to the type.
void EmpaquetaAccion(Bloque& b, int32_t tipo_acc, const INF_ADIC_ACCION_PRC& inf) {
  switch (tipo_acc) {
    case A_BIT_ECO: {
      const auto* r = inf.p_adic_ABitEcoPrc;
      if (!Existe(r, "p_adic_AdicABitEcoPrc != NULL")) return;
      EmpaquetaCabeceraAccion(b, r->cab);
      // The text for 1 goes before the text for 0, the reverse of the order used for DBOOL
      // settings.
      b.Texto(r->texto_1);
      b.Texto(r->texto_0);
      return;
    }
    case A_CONT_CERO_ECO: {
      const auto* r = inf.p_adic_AContCeroEcoPrc;
      if (!Existe(r, "p_adic_AContCeroEcoPrc != NULL")) return;
      EmpaquetaCabeceraAccion(b, r->cab);
      b.Texto(r->texto);
      return;
    }
    case A_TABLA_ACTIVA: {
      if (!Existe(inf.p_adic_ATabActPrc, "p_adic_ATabActPrc != NULL")) return;
      // The record is the header alone, as in A_SINCRONIZA, so both give the same layout.
      EmpaquetaCabeceraAccion(b, *inf.p_adic_ATabActPrc);
      return;
    }
    case A_SINCRONIZA: {
      if (!Existe(inf.p_adic_ASincronizaPrc, "p_adic_ASincronizaPrc != NULL")) return;
      EmpaquetaCabeceraAccion(b, *inf.p_adic_ASincronizaPrc);
      return;
    }
    case A_MANDO_LOGICO: {
      const auto* r = inf.p_adic_AMandoLogicoPrc;
      if (!Existe(r, "p_adic_AMandoLogicoPrc != NULL")) return;
      // This type has no common header: one acronym for the whole and then, for each command,
      // acronym, text and value without units.
      b.Texto(r->acro);
      b.Entero(r->num_mandos);
      for (int32_t i = 0; r->p_mandos != nullptr && i < r->num_mandos; ++i) {
        b.Texto(r->p_mandos[i].acro);
        b.Texto(r->p_mandos[i].texto);
        b.Entero(r->p_mandos[i].valor);
      }
      return;
    }
    default:
      SWITCH_FALLIDO();
      return;
  }
}

}  // namespace

int32_t ConvierteInfoAdicAjustePrc(std::vector<uint8_t>& bloque, const AJUSTE_PRC* p_aju) {
  // Built before the null test on purpose of order: the vector is emptied even when there is no
  // setting, so the caller never finds an older block next to a 0.
  Bloque b(bloque);
  if (!Existe(p_aju, "p_aju != NULL")) return 0;
  EmpaquetaAjuste(b, p_aju->tipo_aj, p_aju->inf_adic);
  return b.Tamanio();
}

int32_t ConvierteInfoAdicEstadoPrc(std::vector<uint8_t>& bloque, const ESTADO_PRC* p_est) {
  // Same order as for settings: emptied first, then tested. A 0 may also mean a state type with
  // nothing to add.
  Bloque b(bloque);
  if (!Existe(p_est, "p_est != NULL")) return 0;
  EmpaquetaEstado(b, p_est->tipo_est, p_est->inf_adic);
  return b.Tamanio();
}

int32_t ConvierteInfoAdicAccionPrc(std::vector<uint8_t>& bloque, const ACCION_PRC* p_acc) {
  Bloque b(bloque);
  if (!Existe(p_acc, "p_acc != NULL")) return 0;
  EmpaquetaAccion(b, p_acc->tipo_acc, p_acc->inf_adic);
  // Equal to the size of the vector, in bytes.
  return b.Tamanio();
}
