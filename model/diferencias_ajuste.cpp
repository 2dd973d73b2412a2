/*
 * Decides, for one table of a setting, whether the device value and the PC value differ, and
 * records the answer in the setting's difference bits and the device's running total.
 * ActualizaDiferenciaAjuste settles the case from the presence and invalid bits when it can. Only
 * two present values with a valid device one reach ValoresIguales, which picks a comparison by
 * setting type. Where a type needs a buffer that is missing, the comparison answers "not equal",
 * so doubt shows as a difference. The bit and the total change together or not at all.
 */
#include "model/diferencias_ajuste.h"

#include <cstring>

#include "core/avisos.h"
#include "core/servicios_sesion.h"
#include "core/validadores.h"
#include "model/logica_com.h"
#include "model/logical_device.h"

namespace {

// The room of a DOS8XASCII element: a full text has no terminating zero.
constexpr std::size_t kTamElemOs8x = 128;

// A setting without tables, without a device, or whose device counts fewer than one table is
// treated as having one, so table 0 stays a legal index.
int32_t NumTablas(const NODO_AJUSTE* p_ajuste) {
  if (!p_ajuste->tiene_tablas || p_ajuste->p_LD == nullptr || p_ajuste->p_LD->n_tablas < 1) return 1;
  return p_ajuste->p_LD->n_tablas;
}

// A reference as it is compared: the signal number and its flag; the bits
// the encoders add are not part of the value.
uint32_t Ref(uint32_t r) {
  return r & (REF_NUMERO | REF_FLAG);
}

// Position counts: the same references in another order are different.
bool RefsIguales(const uint32_t* a, const uint32_t* b, int32_t n) {
  // Two null lists are equal and a null list never equals a real one; returning here keeps the
  // loop from reading through null. With n at zero no element is read and the lists are equal.
  if (n > 0 && (a == nullptr || b == nullptr)) return a == b;
  for (int32_t i = 0; i < n; ++i) {
    if (Ref(a[i]) != Ref(b[i])) return false;
  }
  return true;
}

// The element of table t in both copies of the simple records.
template <class R>
bool BytesIguales(const R* r, int32_t t, std::size_t tam) {
  if (r->p_datos_Rele == nullptr || r->p_datos_PC == nullptr) return false;
  // Tables lie one after another, tam bytes each: for a 4-byte value, table 2 starts at byte 8.
  const std::size_t off = static_cast<std::size_t>(t) * tam;
  return std::memcmp(r->p_datos_Rele + off, r->p_datos_PC + off, tam) == 0;
}

// Returns false with both outputs untouched when either buffer is missing. The bytes are copied
// because a byte buffer need not be aligned for a float.
template <class R>
bool FloatsLeidos(const R* r, int32_t t, float* rele, float* pc) {
  if (r->p_datos_Rele == nullptr || r->p_datos_PC == nullptr) return false;
  std::memcpy(rele, r->p_datos_Rele + 4 * static_cast<std::size_t>(t), 4);
  std::memcpy(pc, r->p_datos_PC + 4 * static_cast<std::size_t>(t), 4);
  return true;
}

template <class R>
bool FloatIguales(const R* r, int32_t t, float paso) {
  float a = 0;
  float b = 0;
  // The read must succeed first; otherwise the two initial zeros would be compared as if they were
  // values.
  return FloatsLeidos(r, t, &a, &b) && FloatIgualesConPaso(a, b, paso);
}

// Equal with the step of either range of the unit selector.
template <class R>
bool FloatIgualesDosPasos(const R* r, int32_t t) {
  // The unit selector is not consulted, so a match under one step is enough. With steps 0.01 and
  // 1, the values 5.0 and 5.3 fail the first test and pass the second, 0.3 being under half of 1.
  float a = 0;
  float b = 0;
  return FloatsLeidos(r, t, &a, &b) &&
         (FloatIgualesConPaso(a, b, r->lim[0].incr) || FloatIgualesConPaso(a, b, r->lim[1].incr));
}

// The comparison ends at the first zero, so bytes left behind a shorter text do not count. The
// limit keeps a full text from running on into the next table.
bool TextosIguales(const ADIC_OS8XASCII* r, int32_t t) {
  if (r->p_datos_Rele == nullptr || r->p_datos_PC == nullptr) return false;
  const std::size_t off = static_cast<std::size_t>(t) * kTamElemOs8x;
  return std::strncmp(reinterpret_cast<const char*>(r->p_datos_Rele + off),
                      reinterpret_cast<const char*>(r->p_datos_PC + off), kTamElemOs8x) == 0;
}

// Both copies sit side by side in each element, so there is no table index. With a count of zero
// the copies are equal even if the list is null.
bool EdsIguales(const ADIC_EDS* r) {
  if (r->num_EDs_log_real > 0 && r->p_elem_log == nullptr) return false;
  for (int32_t i = 0; i < r->num_EDs_log_real; ++i) {
    const ELEM_LOG_ED& e = r->p_elem_log[i];
    if (e.ED_fis_Rele != e.ED_fis_PC || e.neg_Rele != e.neg_PC) return false;
  }
  return true;
}

// The counts come from the caller and apply to both copies. The OR and AND lists are compared
// apart, each with its own count.
bool SalidasIguales(NODO_AJUSTE* p_ajuste, int32_t t, int32_t num_fis, int32_t num_or, int32_t num_and) {
  const SALIDA_LOGICA* rele = DameSalidasTabla(p_ajuste, t, REMOTO);
  const SALIDA_LOGICA* pc = DameSalidasTabla(p_ajuste, t, LOCAL);
  if (num_fis > 0 && (rele == nullptr || pc == nullptr)) return false;
  for (int32_t i = 0; i < num_fis; ++i) {
    const SALIDA_LOGICA& a = rele[i];
    const SALIDA_LOGICA& b = pc[i];
    if (!RefsIguales(a.p_B_OR, b.p_B_OR, num_or) || !RefsIguales(a.p_B_AND, b.p_B_AND, num_and) ||
        a.or_and != b.or_and || a.cuarto != b.cuarto) {
      return false;
    }
  }
  return true;
}

// A null list matters only when its count is above zero; a record with no LEDs, for example, is
// still compared by its outputs.
bool SdsLedsIguales(const ADIC_SDSLEDS* r) {
  if ((r->num_Sds_fis > 0 && (r->p_datos_sds_Rele == nullptr || r->p_datos_sds_PC == nullptr)) ||
      (r->num_Leds_fis > 0 && (r->p_datos_leds_Rele == nullptr || r->p_datos_leds_PC == nullptr))) {
    return false;
  }
  for (int32_t i = 0; i < r->num_Sds_fis; ++i) {
    const DATOS_SDS& a = r->p_datos_sds_Rele[i];
    const DATOS_SDS& b = r->p_datos_sds_PC[i];
    // The 16 references are one array with the OR terms first and the AND terms after them.
    if (!RefsIguales(a.entradas, b.entradas, 16) || a.or_and != b.or_and || a.tiempo != b.tiempo) return false;
  }
  for (int32_t i = 0; i < r->num_Leds_fis; ++i) {
    const DATOS_LEDS& a = r->p_datos_leds_Rele[i];
    const DATOS_LEDS& b = r->p_datos_leds_PC[i];
    // Only the memorised flag's low byte is the device's.
    if (!RefsIguales(a.entradas, b.entradas, 9) || a.or_and != b.or_and ||
        (a.memorizado & 0xFF) != (b.memorizado & 0xFF) || a.tiempo != b.tiempo) {
      return false;
    }
  }
  return true;
}

bool Eds8KveIguales(const ADIC_EDS8KVE* r) {
  if (r->num_Eds8Kve_fis > 0 && (r->p_datos_eds8kve_Rele == nullptr || r->p_datos_eds8kve_PC == nullptr)) {
    return false;
  }
  for (int32_t i = 0; i < r->num_Eds8Kve_fis; ++i) {
    const DATOS_ED8KVE_FIS& a = r->p_datos_eds8kve_Rele[i];
    const DATOS_ED8KVE_FIS& b = r->p_datos_eds8kve_PC[i];
    if (!RefsIguales(a.entradas, b.entradas, 8) || a.or_and != b.or_and) return false;
  }
  return true;
}

// The two values of table t compared by the setting's type; false too for a
// missing record.
bool ValoresIguales(NODO_AJUSTE* p_ajuste, int32_t t) {
  // Tested ahead of the switch because the cases read the record itself, for its step or its
  // counts.
  if (p_ajuste->inf_adic.p == nullptr) return false;
  const INF_ADIC_AJUSTE& inf = p_ajuste->inf_adic;
  switch (p_ajuste->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
      return BytesIguales(inf.p_adic_bool, t, 1);
    case DBYTEENUM:
      return BytesIguales(inf.p_adic_byte_enum, t, 1);
    case DBITS:
      // A negative count must be stopped before the cast, which would turn it into a huge length.
      return inf.p_adic_bits->num_bytes >= 0 &&
             BytesIguales(inf.p_adic_bits, t, static_cast<std::size_t>(inf.p_adic_bits->num_bytes));
    case DWORDENUM:
      return BytesIguales(inf.p_adic_word_enum, t, 2);
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      return BytesIguales(inf.p_adic_dword_enum, t, 4);
    case DDWORDENUM_MED:
      return BytesIguales(inf.p_adic_dword_enum_Med, t, 4);
    case DDWORDENUM_SEN:
      return BytesIguales(inf.p_adic_dword_enum_Sen, t, 4);
    case DDWORDENUM_CON_UNIDBIT:
      return BytesIguales(inf.p_adic_dword_enum_UNIDBIT, t, 4);
    case DINT32:
      return BytesIguales(inf.p_adic_int32, t, 4);
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      return FloatIguales(inf.p_adic_float, t, inf.p_adic_float->lim.incr);
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      return FloatIguales(inf.p_adic_float_fac, t, inf.p_adic_float_fac->lim.incr);
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      return FloatIguales(inf.p_adic_float_selector, t, inf.p_adic_float_selector->lim.incr);
    case DFLOAT_CON_UNIDBIT:
      return FloatIgualesDosPasos(inf.p_adic_float_UNIDBIT, t);
    case DFLOAT_CON_UNID3FASES:
      return FloatIgualesDosPasos(inf.p_adic_float_UNID3FASES, t);
    case DOS8XASCII:
      return TextosIguales(inf.p_adic_OS8XAscii, t);
    case DHHMM00: {
      // The third byte is always zero on the device and is not compared.
      const ADIC_HHMM* r = inf.p_adic_hhmm;
      if (r->p_datos_Rele == nullptr || r->p_datos_PC == nullptr) return false;
      // Three bytes are stored per table but two are compared: table 1 uses bytes 3 and 4.
      const std::size_t off = 3 * static_cast<std::size_t>(t);
      return std::memcmp(r->p_datos_Rele + off, r->p_datos_PC + off, 2) == 0;
    }
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      return BytesIguales(inf.p_adic_dir_ip, t, 4);
    case DDIR_MAC: {
      const ADIC_DIR_MAC* r = inf.p_adic_dir_mac;
      if (r->p_datos_Rele == nullptr || r->p_datos_PC == nullptr) return false;
      const std::size_t off = 6 * static_cast<std::size_t>(t);
      // SonDistintasMAC answers the opposite question, hence the negation.
      return !SonDistintasMAC(r->p_datos_Rele + off, r->p_datos_PC + off);
    }
    // With 3 registers a table takes 12 bytes, so table 2 starts at byte 24.
    case DMASCS:
      // Every mask register of the table: a changed mask must count, or a
      // send of the differences alone would leave it out.
      return inf.p_adic_masc->num_regs >= 0 &&
             BytesIguales(inf.p_adic_masc, t, 4 * static_cast<std::size_t>(inf.p_adic_masc->num_regs));
    // The logic settings hold both copies in their record, whatever the
    // table, as their converters do.
    case DEDS:
      return EdsIguales(inf.p_adic_EDs);
    case DSDS: {
      const ADIC_SDS* r = inf.p_adic_SDs;
      return SalidasIguales(p_ajuste, t, r->num_SDs_fis, r->num_SDs_B_OR,
                            r->num_SDs_B_AND);
    }
    case DLEDS: {
      const ADIC_LEDS* r = inf.p_adic_LEDs;
      return SalidasIguales(p_ajuste, t, r->num_LEDs_fis, r->num_LEDs_B_OR,
                            r->num_LEDs_B_AND);
    }
    case DSDSLEDS:
      return SdsLedsIguales(inf.p_adic_SdsLeds);
    case DEDS8KVE:
      return Eds8KveIguales(inf.p_adic_Eds8Kve);
    default:
      // A type without a case ends as "not equal", which the caller counts as a difference.
      SWITCH_FALLIDO();
      return false;
  }
}

}  // namespace

void ActualizaDiferenciaAjuste(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  if (p_ajuste == nullptr) return;
  const int32_t tot_tablas = NumTablas(p_ajuste);
  // The limit of 32 protects the shift below: the mask has 32 bits, and shifting by 32 or more is
  // undefined.
  if (ind_tabla < 0 || ind_tabla >= tot_tablas || ind_tabla >= 32) {
    ASERCION_TEXTO(false, p_ajuste->tiene_tablas ? "ind_tabla < tot_tablas" : "ind_tabla == 0");
    return;
  }
  LOGICAL_DEVICE* p_LD = p_ajuste->p_LD;
  if (p_LD != nullptr) ASERCION_TEXTO(p_LD->tot_diffs >= 0, "p_ajuste->p_LD->tot_diffs >= 0");
  const uint32_t bit = 1u << ind_tabla;
  bool difiere = false;
  // A value missing from either copy also clears a difference counted earlier.
  if ((p_ajuste->bits_valor_rele & bit) == 0 || (p_ajuste->bits_valor_PC & bit) == 0) {
    difiere = false;
  } else if ((p_ajuste->bits_inv & bit) != 0) {
    // An invalid device value always counts, whatever the PC holds.
    difiere = true;
  } else {
    difiere = !ValoresIguales(p_ajuste, ind_tabla);
  }
  const bool antes = (p_ajuste->bits_diff & bit) != 0;
  // Only a change of the bit goes further, so repeated calls cannot count twice. If table 3
  // becomes equal while the total is 5, bit 8 is cleared and the total drops to 4; a second call
  // returns here and leaves 4.
  if (difiere == antes) return;
  if (difiere) {
    p_ajuste->bits_diff |= bit;
  } else {
    p_ajuste->bits_diff &= ~bit;
  }
  // A setting without a device still keeps its own bits; there is just no total to move.
  if (p_LD != nullptr) {
    p_LD->tot_diffs += difiere ? 1 : -1;
    ASERCION_TEXTO(p_LD->tot_diffs >= 0, "p_ajuste->p_LD->tot_diffs >= 0");
  }
}
