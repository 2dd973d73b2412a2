/*
 * Keeps a clipboard of settings: deep copies cut loose from their device, owned by vec_ajs_CP and
 * freed together. Copying marks the selection, empties the buffer and sends each marked setting
 * through CopiaAjusteCP, which builds the record first and the setting around it afterwards.
 * Pasting marks the destination's selection, pairs its settings with the copies by position,
 * checks each pair and writes only PC values. The types fall into two families, byte arrays with
 * one element per table and logic blocks with records of their own, and the switches here have to
 * agree on that split.
 */
#include "model/buffer_copia.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "model/diferencias_ajuste.h"
#include "model/opciones.h"
#include "model/reglas_ajuste.h"
#include "model/valores_ajuste.h"
#include "platform/ui_host.h"

namespace {

// The buffer exists before any dynamic initialisation and goes after it.
constinit std::vector<NODO_AJUSTE*> vec_ajs_CP;

// The presence masks are 32-bit words with one bit for each table, so a higher table number could
// not be recorded and its shift would be undefined.
constexpr int32_t kMaxTablas = 32;  // one bit per table

// Tables of a setting's value copies.
int32_t TablasAjuste(const NODO_AJUSTE* a) {
  // Gives 1 for a setting without tables, and also for one without a device, as the copies in this
  // buffer are. A device with 40 tables gives 32.
  if (!a->tiene_tablas || a->p_LD == nullptr || a->p_LD->n_tablas < 1) return 1;
  return std::min(a->p_LD->n_tablas, kMaxTablas);
}

// These types keep their values inside logic records instead of a byte array. They have one value
// whatever the number of tables, so only bit 0 of the presence mask counts for them.
bool EsTipoBloque(int32_t tipo) {
  return tipo == DEDS || tipo == DSDSLEDS || tipo == DEDS8KVE;
}

// Types whose PC values are one byte array, with the tables one after another. A type added here
// also needs its case in CopiaPC, CopiaInfoAdic and CopyPasteAjustesCompatibles, because the paste
// and the copy are let through on this answer alone.
bool EsTipoValor(int32_t tipo) {
  switch (tipo) {
    case DBOOL:
    case DBITSIMPLE:
    case DBITS:
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET:
    case DDWORDENUM_CON_UNIDBIT:
    case DOS8XASCII:
    case DHHMM00:
    case DMASCS:
    case DINT32:
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
    case DDIR_MAC:
      return true;
    default:
      return false;
  }
}

// The PC copy of the records whose copies are byte arrays.
template <class R>
uint8_t** PC(R* r) {
  return &r->p_datos_PC;
}

// Finds the address of the PC array in the record that goes with the type. Reading the record as
// another type would take the pointer from the wrong place. Blocks and unknown types give null,
// which makes PegaValores return without a report, so a value type left out here could be copied
// but not pasted.
uint8_t** CopiaPC(const INF_ADIC_AJUSTE& i, int32_t tipo) {
  if (i.p == nullptr) return nullptr;
  switch (tipo) {
    case DBOOL:
    case DBITSIMPLE:
      return PC(i.p_adic_bool);
    case DBITS:
      return PC(i.p_adic_bits);
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      return PC(i.p_adic_float);
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      return PC(i.p_adic_float_fac);
    case DFLOAT_CON_UNIDBIT:
      return PC(i.p_adic_float_UNIDBIT);
    case DFLOAT_CON_UNID3FASES:
      return PC(i.p_adic_float_UNID3FASES);
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      return PC(i.p_adic_float_selector);
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      return PC(i.p_adic_dword_enum);
    case DDWORDENUM_MED:
      return PC(i.p_adic_dword_enum_Med);
    case DDWORDENUM_SEN:
      return PC(i.p_adic_dword_enum_Sen);
    case DDWORDENUM_CON_UNIDBIT:
      return PC(i.p_adic_dword_enum_UNIDBIT);
    case DOS8XASCII:
      return PC(i.p_adic_OS8XAscii);
    case DHHMM00:
      return PC(i.p_adic_hhmm);
    case DMASCS:
      return PC(i.p_adic_masc);
    case DINT32:
      return PC(i.p_adic_int32);
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      return PC(i.p_adic_dir_ip);
    case DDIR_MAC:
      return PC(i.p_adic_dir_mac);
    default:
      return nullptr;
  }
}

// ---- the deep copy ---------------------------------------------------------

// n elements of an array into a new one owned by the copy; none for an empty
// or missing array.
template <class T>
bool Duplica(T** destino, const T* origen, int64_t n, const char* asercion) {
  *destino = nullptr;
  // A missing or empty source counts as success and leaves null behind. The count in the copied
  // record is still the source's, so a count above 0 can go with a null array, and whoever walks
  // the array has to test the pointer as well.
  if (origen == nullptr || n <= 0) return true;
  *destino = NuevoRegistro<T>(static_cast<std::size_t>(n));
  if (*destino == nullptr) {
    AsercionFallida(__FILE__, __LINE__, asercion);
    return false;
  }
  // A flat copy: pointers inside the elements still lead to the source's memory. That is why the
  // DMASCS case replaces the bit list of each register after this call.
  std::memcpy(*destino, origen, static_cast<std::size_t>(n) * sizeof(T));
  return true;
}

// The fixed part of a record. The caller clears every pointer the copy will
// own before filling any, so that a copy cut short frees only its own.
template <class R>
R* CopiaFija(const void* origen, const char* asercion) {
  R* r = NuevoRegistro<R>();
  if (r == nullptr) {
    AsercionFallida(__FILE__, __LINE__, asercion);
    return nullptr;
  }
  *r = *static_cast<const R*>(origen);
  return r;
}

// A record whose copies are byte arrays: no device copy, and a PC copy of
// every table the source holds.
template <class R>
R* CopiaRegistroSimple(const void* origen, int64_t bytes, const char* asercion, const char* asercion_pc) {
  R* r = CopiaFija<R>(origen, asercion);
  if (r == nullptr) return nullptr;
  // Both pointers came over with the fixed part and still belong to the source. They are cleared
  // before the first return below, so that a record without values does not end up sharing memory
  // with the live setting.
  r->p_datos_Rele = nullptr;
  r->p_datos_PC = nullptr;
  if (bytes <= 0) return r;
  r->p_datos_PC = NuevoRegistro<uint8_t>(static_cast<std::size_t>(bytes));
  if (r->p_datos_PC == nullptr) {
    AsercionFallida(__FILE__, __LINE__, asercion_pc);
    // Only the record itself is freed. Other pointers in it, such as an option list, are still the
    // source's at this point, and a deep release would free them under the live setting.
    std::free(r);
    return nullptr;
  }
  const uint8_t* pc = static_cast<const R*>(origen)->p_datos_PC;
  if (pc != nullptr) std::memcpy(r->p_datos_PC, pc, static_cast<std::size_t>(bytes));
  return r;
}

// The physical inputs of a DEDS copy, card by card.
bool RehaceEntradasFisicas(ADIC_EDS* r) {
  // The list is not duplicated but worked out again from the number of inputs on each card. No
  // inputs is a valid case and leaves the pointer null, as the caller set it.
  if (r->num_EDs_fis <= 0) return true;
  r->p_ED_FIS = NuevoRegistro<ED_FIS>(static_cast<std::size_t>(r->num_EDs_fis));
  if (r->p_ED_FIS == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "p_adic_EDs->p_ED_FIS != NULL");
    return false;
  }
  int64_t ind_ED_fis = 0;
  const int32_t tarjetas = std::clamp<int32_t>(r->num_tarjetas, 0, 8);
  for (int32_t t = 0; t < tarjetas; ++t) {
    for (int32_t e = 0; e < r->num_EDs_tarjeta[t]; ++e, ++ind_ED_fis) {
      // The running index goes on across cards while e starts again at 0. With 8 inputs on card 0
      // and 4 on card 1, index 8 becomes {1, 0} and index 11 becomes {1, 3}. The test keeps the
      // writes inside the array when the cards add up to more than num_EDs_fis; the assertion
      // below reports such a difference.
      if (ind_ED_fis < r->num_EDs_fis) r->p_ED_FIS[ind_ED_fis] = ED_FIS{t, e};
    }
  }
  ASERCION_TEXTO(ind_ED_fis == r->num_EDs_fis, "ind_ED_fis == p_adic_EDs->num_EDs_fis");
  return true;
}

// The additional information of a copy with n_tablas tables; null (reported)
// when memory runs out, with whatever was built freed.
INF_ADIC_AJUSTE CopiaInfoAdic(const NODO_AJUSTE* a, int32_t n_tablas) {
  INF_ADIC_AJUSTE c{};
  const INF_ADIC_AJUSTE& o = a->inf_adic;
  // Room for the per-table types only; the block cases size their arrays from their own counts.
  // The product is made in 64 bits so that it cannot overflow: 4 tables of 4-byte elements give
  // 16.
  const int64_t bytes = static_cast<int64_t>(n_tablas) * DameTamElementoAjuste(a);
  bool ok = true;
  switch (a->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
      c.p_adic_bool =
          CopiaRegistroSimple<ADIC_BOOL>(o.p, bytes, "p_adic_bool != NULL", "p_adic_bool->p_datos_PC != NULL");
      break;
    case DBITS:
      // When the record itself cannot be built, ok stays true and c.p is null, so the cleanup at
      // the end has nothing to do. ok turns false only when the record exists and one of its lists
      // failed.
      if ((c.p_adic_bits = CopiaRegistroSimple<ADIC_BITS>(o.p, bytes, "p_adic_bits != NULL",
                                                          "p_adic_bits->p_datos_PC != NULL")) != nullptr) {
        ok = Duplica(&c.p_adic_bits->p_ops_0_1, o.p_adic_bits->p_ops_0_1, o.p_adic_bits->num_bits, "p_ops_0_1 != NULL");
      }
      break;
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      c.p_adic_float =
          CopiaRegistroSimple<ADIC_FLOAT>(o.p, bytes, "p_adic_float != NULL", "p_adic_float->p_datos_PC != NULL");
      break;
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      c.p_adic_float_fac = CopiaRegistroSimple<ADIC_FLOAT_FAC>(o.p, bytes, "p_adic_float_fac != NULL",
                                                               "p_adic_float_fac->p_datos_PC != NULL");
      break;
    case DFLOAT_CON_UNIDBIT:
      c.p_adic_float_UNIDBIT = CopiaRegistroSimple<ADIC_FLOAT_UNIDBIT>(
          o.p, bytes, "p_adic_float_UNIDBIT != NULL", "p_adic_float_UNIDBIT->p_datos_PC != NULL");
      break;
    case DFLOAT_CON_UNID3FASES:
      c.p_adic_float_UNID3FASES = CopiaRegistroSimple<ADIC_FLOAT_UNID3FASES>(
          o.p, bytes, "p_adic_float_UNID3FASES != NULL", "p_adic_float_UNID3FASES->p_datos_PC != NULL");
      break;
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      c.p_adic_float_selector = CopiaRegistroSimple<ADIC_FLOAT_SELECTOR>(
          o.p, bytes, "p_adic_float_selector != NULL", "p_adic_float_selector->p_datos_PC != NULL");
      break;
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      if ((c.p_adic_dword_enum = CopiaRegistroSimple<ADIC_ENUM>(o.p, bytes, "p_adic_dword_enum != NULL",
                                                                "p_adic_dword_enum->p_datos_PC != NULL")) != nullptr) {
        ok = Duplica(&c.p_adic_dword_enum->p_ops_enum, o.p_adic_dword_enum->p_ops_enum, o.p_adic_dword_enum->num_ops,
                     "p_ops_enum != NULL");
      }
      break;
    case DDWORDENUM_MED:
      if ((c.p_adic_dword_enum_Med = CopiaRegistroSimple<ADIC_ENUM_MED>(
               o.p, bytes, "p_adic_dword_enum_Med != NULL", "p_adic_dword_enum_Med->p_datos_PC != NULL")) != nullptr) {
        ok = Duplica(&c.p_adic_dword_enum_Med->p_ops_enum, o.p_adic_dword_enum_Med->p_ops_enum,
                     o.p_adic_dword_enum_Med->num_ops, "p_ops_enum != NULL");
      }
      break;
    case DDWORDENUM_SEN:
      if ((c.p_adic_dword_enum_Sen = CopiaRegistroSimple<ADIC_ENUM_SEN>(
               o.p, bytes, "p_adic_dword_enum_Sen != NULL", "p_adic_dword_enum_Sen->p_datos_PC != NULL")) != nullptr) {
        ok = Duplica(&c.p_adic_dword_enum_Sen->p_ops_enum, o.p_adic_dword_enum_Sen->p_ops_enum,
                     o.p_adic_dword_enum_Sen->num_ops, "p_ops_enum != NULL");
      }
      break;
    case DDWORDENUM_CON_UNIDBIT: {
      ADIC_ENUM_UNIDBIT* r = CopiaRegistroSimple<ADIC_ENUM_UNIDBIT>(o.p, bytes, "p_adic_dword_enum_UNIDBIT != NULL",
                                                                   "p_adic_dword_enum_UNIDBIT->p_datos_PC != NULL");
      c.p_adic_dword_enum_UNIDBIT = r;
      if (r == nullptr) break;
      // Both lists are cleared before either is duplicated. If the first one fails, && skips the
      // second, which would otherwise still point at the source's list when the partial record is
      // released.
      r->p_ops_enum[0] = r->p_ops_enum[1] = nullptr;
      const ADIC_ENUM_UNIDBIT* s = o.p_adic_dword_enum_UNIDBIT;
      ok = Duplica(&r->p_ops_enum[0], s->p_ops_enum[0], s->num_ops[0], "p_ops_enum_0 != NULL") &&
           Duplica(&r->p_ops_enum[1], s->p_ops_enum[1], s->num_ops[1], "p_ops_enum_1 != NULL");
      break;
    }
    case DOS8XASCII:
      c.p_adic_OS8XAscii = CopiaRegistroSimple<ADIC_OS8XASCII>(o.p, bytes, "p_adic_OS8XAscii != NULL",
                                                               "p_adic_OS8XAscii->p_datos_PC != NULL");
      break;
    case DHHMM00:
      c.p_adic_hhmm =
          CopiaRegistroSimple<ADIC_HHMM>(o.p, bytes, "p_adic_hhmm != NULL", "p_adic_hhmm->p_datos_PC != NULL");
      break;
    case DMASCS: {
      ADIC_MASC* r =
          CopiaRegistroSimple<ADIC_MASC>(o.p, bytes, "p_adic_masc != NULL", "p_adic_masc->p_datos_PC != NULL");
      c.p_adic_masc = r;
      if (r == nullptr) break;
      // The registers are copied whole first: their bit lists are still the
      // source's until each is replaced.
      const MASCARA* s = o.p_adic_masc->p_mascs;
      ok = Duplica(&r->p_mascs, s, r->num_regs, "p_mascs != NULL");
      // All the registers are cleared before the first bit list is duplicated. If the second of 3
      // fails, register 0 owns its list and 1 and 2 hold null, so the release below cannot reach a
      // list of the source.
      for (int32_t i = 0; r->p_mascs != nullptr && i < r->num_regs; ++i) r->p_mascs[i].p_bits = nullptr;
      for (int32_t i = 0; ok && r->p_mascs != nullptr && i < r->num_regs; ++i) {
        ok = Duplica(&r->p_mascs[i].p_bits, s[i].p_bits, s[i].num_bits, "p_mascs[i].p_bits != NULL");
      }
      break;
    }
    case DEDS: {
      ADIC_EDS* r = CopiaFija<ADIC_EDS>(o.p, "p_adic_EDs != NULL");
      c.p_adic_EDs = r;
      if (r == nullptr) break;
      r->p_ED_FIS = nullptr;
      r->p_elem_log = nullptr;
      // The logical elements are duplicated, while the physical inputs are rebuilt from the card
      // counts. The rebuilding is skipped when the first step fails; its pointer is already null
      // by then.
      ok = Duplica(&r->p_elem_log, o.p_adic_EDs->p_elem_log, r->num_EDs_log_real, "p_adic_EDs->p_elem_log != NULL") &&
           RehaceEntradasFisicas(r);
      break;
    }
    case DSDSLEDS: {
      ADIC_SDSLEDS* r = CopiaFija<ADIC_SDSLEDS>(o.p, "p_adic_SdsLeds != NULL");
      c.p_adic_SdsLeds = r;
      if (r == nullptr) break;
      // The default records stay the source's: the copy never reads them.
      r->sds_elems_log = r->leds_elems_log = nullptr;
      // The device values are dropped and only the PC arrays are duplicated below. All four
      // pointers are cleared first because the chain of && may stop at any link.
      r->p_datos_sds_Rele = r->p_datos_sds_PC = nullptr;
      r->p_datos_leds_Rele = r->p_datos_leds_PC = nullptr;
      const ADIC_SDSLEDS* s = o.p_adic_SdsLeds;
      ok = Duplica(&r->sds_elems_log, s->sds_elems_log, s->num_sds_elems_log, "sds_elems_log != NULL") &&
           Duplica(&r->leds_elems_log, s->leds_elems_log, s->num_leds_elems_log, "leds_elems_log != NULL") &&
           Duplica(&r->p_datos_sds_PC, s->p_datos_sds_PC, s->num_Sds_fis, "p_adic_SdsLeds->p_datos_sds_PC != NULL") &&
           Duplica(&r->p_datos_leds_PC, s->p_datos_leds_PC, s->num_Leds_fis,
                   "p_adic_SdsLeds->p_datos_leds_PC != NULL");
      break;
    }
    case DEDS8KVE: {
      ADIC_EDS8KVE* r = CopiaFija<ADIC_EDS8KVE>(o.p, "p_adic_Eds8Kve != NULL");
      c.p_adic_Eds8Kve = r;
      if (r == nullptr) break;
      r->eds8kve_elems_log = nullptr;
      r->p_datos_eds8kve_Rele = r->p_datos_eds8kve_PC = nullptr;
      const ADIC_EDS8KVE* s = o.p_adic_Eds8Kve;
      ok = Duplica(&r->eds8kve_elems_log, s->eds8kve_elems_log, s->num_elems_log, "eds8kve_elems_log != NULL") &&
           Duplica(&r->p_datos_eds8kve_PC, s->p_datos_eds8kve_PC, s->num_Eds8Kve_fis,
                   "p_adic_Eds8Kve->p_datos_eds8kve_PC != NULL");
      break;
    }
    case DINT32:
      c.p_adic_int32 =
          CopiaRegistroSimple<ADIC_INT32>(o.p, bytes, "p_adic_int32 != NULL", "p_adic_int32->p_datos_PC != NULL");
      break;
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      c.p_adic_dir_ip =
          CopiaRegistroSimple<ADIC_DIR_IP>(o.p, bytes, "p_adic_dir_ip != NULL", "p_adic_dir_ip->p_datos_PC != NULL");
      break;
    case DDIR_MAC:
      c.p_adic_dir_mac = CopiaRegistroSimple<ADIC_DIR_MAC>(o.p, bytes, "p_adic_dir_mac != NULL",
                                                           "p_adic_dir_mac->p_datos_PC != NULL");
      break;
    default:
      SWITCH_FALLIDO();
      break;
  }
  // LiberaInfoAdicAjuste takes a setting, not a bare record, so a temporary one carries the type
  // and the pointer. Setting c.p to null afterwards is what tells the caller of the failure and
  // keeps it from using freed memory.
  if (!ok && c.p != nullptr) {
    NODO_AJUSTE parcial{};
    parcial.tipo_aj = a->tipo_aj;
    parcial.inf_adic = c;
    LiberaInfoAdicAjuste(&parcial, 0);
    c.p = nullptr;
  }
  return c;
}

// The record goes first, because it is reached through the setting that is freed next.
void LiberaCopia(NODO_AJUSTE* p_copia) {
  LiberaInfoAdicAjuste(p_copia, 0);
  std::free(p_copia);
}

// The swap with an empty vector gives back the vector's own storage too, which clear() would keep.
// The buffer can be filled again afterwards, but pointers handed out by CopiaAjusteCP or
// DameAjusteCP no longer point at anything.
void LiberaBuffer() {
  for (NODO_AJUSTE* p : vec_ajs_CP) LiberaCopia(p);
  std::vector<NODO_AJUSTE*>().swap(vec_ajs_CP);
}

// ---- compatibility ---------------------------------------------------------

template <std::size_t N>
bool Iguales(const char (&a)[N], const char (&b)[N]) {
  // The comparison ends at the first zero byte or at the size of the field, so a text that fills
  // its field without a zero byte is still read within bounds, and bytes after the zero do not
  // count.
  return std::strncmp(a, b, N) == 0;
}

// The counts are compared first because MismasOpciones gets only one of them for both lists.
bool MismaLista(int32_t n_d, const OPCION_ENUM* d, int32_t n_o, const OPCION_ENUM* o) {
  return n_d == n_o && MismasOpciones(n_d, d, o);
}

// The copy's step within a tenth of both steps, and its limits within its
// own step of the destination's.
bool LimitesCompatibles(const LIMITES_FLOAT& d, const LIMITES_FLOAT& o) {
  const float dif_paso = std::fabs(o.incr - d.incr);
  // The tests are written as !(a <= b) so that a NaN step is refused instead of slipping through.
  // Both steps have to accept the difference: steps 1.0 and 0.95 differ by 0.05 and pass against
  // 0.1 and 0.095, while 1.0 and 0.9 differ by 0.1 and fail against 0.09. A step of 0 on either
  // side demands equal steps.
  if (!(dif_paso <= o.incr / 10.0f) || !(dif_paso <= d.incr / 10.0f)) return false;
  const double dif_inf = std::fabs(o.val_inf - d.val_inf);
  const double dif_sup = std::fabs(o.val_sup - d.val_sup);
  // With a step of 0.5 in the copy, an upper limit of 100 matches one of 100.5 but not one of 101.
  // When the step is 0 the limits must be equal.
  return dif_inf <= static_cast<double>(o.incr) && dif_sup <= static_cast<double>(o.incr);
}

template <class R>
bool DosRangosCompatibles(const R* d, const R* o) {
  // The two ranges are compared in order, range 0 with range 0, together with their units. The
  // same pair of ranges in swapped order is not compatible.
  return LimitesCompatibles(d->lim[0], o->lim[0]) && LimitesCompatibles(d->lim[1], o->lim[1]) &&
         Iguales(d->unids[0], o->unids[0]) && Iguales(d->unids[1], o->unids[1]);
}

bool BitsCompatibles(const ADIC_BITS* d, const ADIC_BITS* o) {
  if (d->num_bytes != o->num_bytes || d->num_bits != o->num_bits) return false;
  if (d->num_bits <= 0) return true;
  // A count above 0 with a null list can occur in a copy, since Duplica leaves a missing array as
  // null. Such a setting matches only another one without a list, and the loop below is never
  // entered with a null pointer.
  if (d->p_ops_0_1 == nullptr || o->p_ops_0_1 == nullptr) return d->p_ops_0_1 == o->p_ops_0_1;
  for (int32_t i = 0; i < d->num_bits; ++i) {
    const OPCION_BIT& a = d->p_ops_0_1[i];
    const OPCION_BIT& b = o->p_ops_0_1[i];
    if (a.num_bit != b.num_bit || !Iguales(a.texto_0, b.texto_0) || !Iguales(a.texto_1, b.texto_1)) return false;
  }
  return true;
}

bool MascarasCompatibles(const ADIC_MASC* d, const ADIC_MASC* o) {
  if (d->num_regs != o->num_regs) return false;
  if (d->num_regs <= 0) return true;
  if (d->p_mascs == nullptr || o->p_mascs == nullptr) return d->p_mascs == o->p_mascs;
  for (int32_t i = 0; i < d->num_regs; ++i) {
    const MASCARA& a = d->p_mascs[i];
    const MASCARA& b = o->p_mascs[i];
    // The bit counts are compared before the lists, because the next call is given a.num_bits for
    // both registers.
    if (a.numero != b.numero || !Iguales(a.nombre, b.nombre) || a.num_bits != b.num_bits) return false;
    if (!MismasOpciones(a.num_bits, a.p_bits, b.p_bits)) return false;
  }
  return true;
}

bool Eds8KveCompatibles(const ADIC_EDS8KVE* d, const ADIC_EDS8KVE* o) {
  if (d->num_Eds8Kve_fis != o->num_Eds8Kve_fis) return false;
  // The clamp limits the comparison to 64 entries and turns a negative count into an empty range,
  // for which std::equal returns true.
  const int32_t n = std::clamp<int32_t>(d->num_Eds8Kve_fis, 0, 64);
  if (!std::equal(d->nums_Eds8Kve_fis, d->nums_Eds8Kve_fis + n, o->nums_Eds8Kve_fis)) return false;
  return MismaLista(d->num_elems_log, d->eds8kve_elems_log, o->num_elems_log, o->eds8kve_elems_log);
}

// ---- paste -----------------------------------------------------------------

void PegaEds(NODO_AJUSTE* d, const NODO_AJUSTE* o) {
  const ADIC_EDS* ro = o->inf_adic.p_adic_EDs;
  ADIC_EDS* rd = d->inf_adic.p_adic_EDs;
  ASERCION_TEXTO(ro != nullptr, "p_adic_EDs_orig != NULL");
  ASERCION_TEXTO(rd != nullptr, "p_adic_EDs_dest != NULL");
  if (ro == nullptr || rd == nullptr) return;
  // A difference in the counts is reported but does not stop the paste: the shorter count sets the
  // loop, and the elements of the destination beyond it keep their values.
  ASERCION_TEXTO(ro->num_EDs_log_real == rd->num_EDs_log_real,
                 "p_adic_EDs_orig->num_EDs_log_real == p_adic_EDs_dest->num_EDs_log_real");
  const int32_t n = ro->p_elem_log != nullptr && rd->p_elem_log != nullptr
                        ? std::min(ro->num_EDs_log_real, rd->num_EDs_log_real)
                        : 0;
  // A one-card device has no physical input above 8.
  const bool una_tarjeta = rd->num_tarjetas == 1;
  for (int32_t i = 0; i < n; ++i) {
    const ELEM_LOG_ED& e = ro->p_elem_log[i];
    // On a one-card destination an input of 11 becomes 0 and the destination's own neg_PC is kept,
    // while an input of 5 is taken over together with its neg_PC.
    if (una_tarjeta && e.ED_fis_PC > 8) {
      rd->p_elem_log[i].ED_fis_PC = 0;
    } else {
      rd->p_elem_log[i].ED_fis_PC = e.ED_fis_PC;
      rd->p_elem_log[i].neg_PC = e.neg_PC;
    }
  }
}

void PegaSdsLeds(NODO_AJUSTE* d, const NODO_AJUSTE* o) {
  const ADIC_SDSLEDS* ro = o->inf_adic.p_adic_SdsLeds;
  ADIC_SDSLEDS* rd = d->inf_adic.p_adic_SdsLeds;
  ASERCION_TEXTO(ro != nullptr, "p_adic_SdsLeds_orig != NULL");
  ASERCION_TEXTO(rd != nullptr, "p_adic_SdsLeds_dest != NULL");
  if (ro == nullptr || rd == nullptr) return;
  if (ro->p_datos_sds_PC != nullptr && rd->p_datos_sds_PC != nullptr) {
    // CopyPasteAjustesCompatibles accepts any counts for this type, so the smaller one must bound
    // the copy. With 6 outputs in the copy and 4 in the destination, the first 4 are written. The
    // leds are treated in the same way, apart from the outputs, so one missing array does not stop
    // the other.
    const int32_t n = std::min(rd->num_Sds_fis, ro->num_Sds_fis);
    if (n > 0) std::copy_n(ro->p_datos_sds_PC, n, rd->p_datos_sds_PC);
  }
  if (ro->p_datos_leds_PC != nullptr && rd->p_datos_leds_PC != nullptr) {
    const int32_t n = std::min(rd->num_Leds_fis, ro->num_Leds_fis);
    if (n > 0) std::copy_n(ro->p_datos_leds_PC, n, rd->p_datos_leds_PC);
  }
}

void PegaEds8Kve(NODO_AJUSTE* d, const NODO_AJUSTE* o) {
  const ADIC_EDS8KVE* ro = o->inf_adic.p_adic_Eds8Kve;
  ADIC_EDS8KVE* rd = d->inf_adic.p_adic_Eds8Kve;
  ASERCION_TEXTO(ro != nullptr, "p_adic_Eds8Kve_orig != NULL");
  ASERCION_TEXTO(rd != nullptr, "p_adic_Eds8Kve_dest != NULL");
  if (ro == nullptr || rd == nullptr) return;
  ASERCION_TEXTO(ro->num_Eds8Kve_fis == rd->num_Eds8Kve_fis,
                 "p_adic_Eds8Kve_orig->num_Eds8Kve_fis == p_adic_Eds8Kve_dest->num_Eds8Kve_fis");
  if (ro->p_datos_eds8kve_PC == nullptr || rd->p_datos_eds8kve_PC == nullptr) return;
  // Compatible settings have equal counts; the minimum matters when PegaAjusteCP is called without
  // that check.
  const int32_t n = std::min(ro->num_Eds8Kve_fis, rd->num_Eds8Kve_fis);
  if (n > 0) std::copy_n(ro->p_datos_eds8kve_PC, n, rd->p_datos_eds8kve_PC);
}

void PegaBloque(NODO_AJUSTE* d, const NODO_AJUSTE* o) {
  // A copy without a PC value has nothing to give, and the destination keeps both its value and
  // its presence bit.
  if ((o->bits_valor_PC & 1u) == 0) return;
  switch (d->tipo_aj) {
    case DEDS:
      PegaEds(d, o);
      break;
    case DSDSLEDS:
      PegaSdsLeds(d, o);
      break;
    default:
      PegaEds8Kve(d, o);
      break;
  }
  // The bit is set after the values are written, and the difference is refreshed last, when value
  // and bit are both in place.
  d->bits_valor_PC |= 1u;
  ActualizaDiferenciaAjuste(d, 0);
}

void PegaValores(NODO_AJUSTE* d, const NODO_AJUSTE* o) {
  if (d->inf_adic.p == nullptr || o->inf_adic.p == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste_dest->inf_adic != NULL && p_ajuste_orig->inf_adic != NULL");
    return;
  }
  int32_t top = 1;
  if (d->tiene_tablas) {
    // The number of tables is the destination's, as the copy has no device to ask. Tables that the
    // copy does not hold are passed over below by its presence bits: 3 tables pasted onto a device
    // with 6 have at most bits 0 to 2 set, so tables 3 to 5 stay as they were. Extra tables in the
    // copy are ignored.
    top = d->p_LD != nullptr ? d->p_LD->n_tablas : 0;
    ASERCION_TEXTO(top > 0, "top > 0");
    top = std::clamp(top, 1, kMaxTablas);
  }
  if (d->tipo_aj == DBITS) {
    ASERCION_TEXTO(o->inf_adic.p_adic_bits->num_bytes == d->inf_adic.p_adic_bits->num_bytes,
                   "p_adic_bits_orig->num_bytes == p_adic_bits_dest->num_bytes");
    ASERCION_TEXTO(o->inf_adic.p_adic_bits->num_bits == d->inf_adic.p_adic_bits->num_bits,
                   "p_adic_bits_orig->num_bits == p_adic_bits_dest->num_bits");
  } else if (d->tipo_aj == DMASCS) {
    ASERCION_TEXTO(o->inf_adic.p_adic_masc->num_regs == d->inf_adic.p_adic_masc->num_regs,
                   "p_adic_masc_orig->num_regs == p_adic_masc_dest->num_regs");
  }
  // Elements of different widths are copied only as far as both reach.
  const int32_t ancho_o = DameTamElementoAjuste(o);
  const int32_t ancho = std::min(DameTamElementoAjuste(d), ancho_o);
  uint8_t** pc_o = CopiaPC(o->inf_adic, o->tipo_aj);
  // Leaves the destination untouched when there is no value array to read from, as in a copy whose
  // element size was 0.
  if (ancho <= 0 || pc_o == nullptr || *pc_o == nullptr) return;
  for (int32_t t = 0; t < top; ++t) {
    // The copy's PC-present bits name only the tables it holds.
    if ((o->bits_valor_PC >> t & 1u) == 0) continue;
    auto* e = static_cast<uint8_t*>(DamePunteroValorAjuste(d, t, LOCAL));
    if (e == nullptr) continue;
    // The offset uses the copy's own element width, not the shared one. If its elements take 4
    // bytes and the destination's take 2, table 2 is still read from byte 8, and 2 bytes are
    // copied.
    std::memcpy(e, *pc_o + static_cast<std::size_t>(t) * static_cast<std::size_t>(ancho_o),
                static_cast<std::size_t>(ancho));
    d->bits_valor_PC |= 1u << t;
    ActualizaDiferenciaAjuste(d, t);
  }
}

// The marked settings of a selection, in the order of the device's settings
// list. The list is freed; false when nothing could be marked.
bool AjustesMarcados(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* p_L_I_D, std::vector<NODO_AJUSTE*>* marcados) {
  if (p_L_I_D == nullptr) {
    ASERCION_TEXTO(false, "p_L_I_D != NULL");
    return false;
  }
  const bool vacia = p_L_I_D->empty();
  ASERCION_TEXTO(!vacia, "p_L_I_D->size() != 0");
  // The marks are left on the device's own settings, and the walk below picks them up from there.
  // The order of the result therefore comes from the device's list and not from the order of the
  // selection, which lets the copies and the destinations be paired by position.
  const bool marcada = !vacia && MarcaSeleccionAjustes(p_LD, p_L_I_D, false);
  // The list is released before the result is tested, so success and failure both consume it. The
  // caller must not use or free it after this call.
  LiberaListaIds(p_L_I_D);
  if (!marcada) return false;
  const LISTA_ELEM_AGR& lista = p_LD->p_grp_ajs->lista;
  for (int32_t i = 0; i < lista.num_elems; ++i) {
    const ELEM_AGR& e = lista.p_elems[i];
    // The type of the element is tested before the cast, because e.p of another kind of element is
    // not a NODO_AJUSTE.
    if (e.tipo == D_AJUSTE && static_cast<NODO_AJUSTE*>(e.p)->seleccionado) {
      marcados->push_back(static_cast<NODO_AJUSTE*>(e.p));
    }
  }
  return true;
}

}  // namespace

void InicCopyPaste() {
  const bool vacio = vec_ajs_CP.empty();
  ASERCION_TEXTO(vacio, "vec_ajs_CP.size() == 0");
  // What is left is still the buffer's own: freed, not lost.
  if (!vacio) LiberaBuffer();
}

// Counterpart of InicCopyPaste, to be called when no pointer to a copy is in use any more.
void FinCopyPaste() {
  LiberaBuffer();
}

void VaciaAjustesCP() {
  LiberaBuffer();
}

// Turns p_copia into a detached twin of p_ajuste that takes datos as its record. The table count
// is taken from the original first, since p_LD is cleared in the copy. The count becomes a mask
// for the PC-present bits: 4 tables give 0xF, and 32 tables give all ones directly, because
// shifting a 32-bit value by 32 is undefined.
void RellenaCopiaAjuste(NODO_AJUSTE* p_copia, const NODO_AJUSTE* p_ajuste, INF_ADIC_AJUSTE datos) {
  if (p_copia == nullptr || p_ajuste == nullptr) return;
  // The logic records are copied for slot 0 alone, their only value.
  const int32_t n_tablas = EsTipoBloque(p_ajuste->tipo_aj) ? 1 : TablasAjuste(p_ajuste);
  *p_copia = *p_ajuste;
  // Replaces the record pointer that came over with the assignment, which is still the original's.
  // Without this, freeing the copy would free the record of the live setting.
  p_copia->inf_adic = datos;
  // The copy outlives its device: nothing of it may lead back there.
  p_copia->p_LD = nullptr;
  p_copia->p_grp_aju = nullptr;
  p_copia->num_ajustes_condicionados8KVE = 0;
  std::fill(std::begin(p_copia->p_ajustes_condicionados8KVE), std::end(p_copia->p_ajustes_condicionados8KVE),
            nullptr);
  p_copia->num_ajustes_condicionadosHAZ = 0;
  std::fill(std::begin(p_copia->p_ajustes_condicionadosHAZ), std::end(p_copia->p_ajustes_condicionadosHAZ), nullptr);
  p_copia->p_cid_tk = nullptr;
  // It holds PC values only, of the tables its device had.
  p_copia->bits_valor_PC &= n_tablas >= kMaxTablas ? ~0u : (1u << n_tablas) - 1u;
  // The copy holds no device values, so the marks that say so, and the difference and invalid
  // marks that belonged to the original, start from zero.
  p_copia->bits_valor_rele = 0;
  p_copia->bits_diff = 0;
  p_copia->bits_inv = 0;
}

NODO_AJUSTE* CopiaAjusteCP(const NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr || p_ajuste->inf_adic.p == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste != NULL && p_ajuste->inf_adic != NULL");
    return nullptr;
  }
  // Refuses types that CopiaInfoAdic has no case for, before any memory is taken.
  if (!EsTipoValor(p_ajuste->tipo_aj) && !EsTipoBloque(p_ajuste->tipo_aj)) {
    ASERCION_TEXTO(false, "FALSE");
    return nullptr;
  }
  if (p_ajuste->tiene_tablas) {
    ASERCION_TEXTO(p_ajuste->p_LD != nullptr && p_ajuste->p_LD->n_tablas != 0, "n_tablas != 0");
  }
  // The record is built before the setting so that a failure here leaves nothing to undo:
  // CopiaInfoAdic has already freed whatever it had built.
  const INF_ADIC_AJUSTE datos = CopiaInfoAdic(p_ajuste, TablasAjuste(p_ajuste));
  if (datos.p == nullptr) return nullptr;
  auto* p_copia = NuevoRegistro<NODO_AJUSTE>();
  if (p_copia == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "p_ajuste_CP != NULL");
    // The record is not attached to any setting yet, so a temporary one is needed to release it.
    NODO_AJUSTE parcial{};
    parcial.tipo_aj = p_ajuste->tipo_aj;
    parcial.inf_adic = datos;
    LiberaInfoAdicAjuste(&parcial, 0);
    return nullptr;
  }
  RellenaCopiaAjuste(p_copia, p_ajuste, datos);
  // From here on the buffer owns the copy. The returned pointer is for reading or adjusting it,
  // not for freeing, and it ends with the next VaciaAjustesCP or FinCopyPaste.
  vec_ajs_CP.push_back(p_copia);
  return p_copia;
}

// An index outside the buffer gives null, which the callers use to learn that the copies have run
// out.
NODO_AJUSTE* DameAjusteCP(int32_t ind) {
  if (ind < 0 || static_cast<std::size_t>(ind) >= vec_ajs_CP.size()) return nullptr;
  return vec_ajs_CP[static_cast<std::size_t>(ind)];
}

// Decides whether the values of o can be held by d, judging by limits, units, texts and option
// lists and never by the current values. The arguments are not interchangeable for the float
// types, where the limits are measured against the step of o. The number of tables is not
// compared; PegaValores copes with a difference.
bool CopyPasteAjustesCompatibles(const NODO_AJUSTE* d, const NODO_AJUSTE* o) {
  if (d == nullptr || o == nullptr) return false;
  // The types must match before the records are looked at, since the switch reads both through the
  // type of d.
  if (d->tipo_aj != o->tipo_aj || d->tiene_tablas != o->tiene_tablas) return false;
  const INF_ADIC_AJUSTE& a = d->inf_adic;
  const INF_ADIC_AJUSTE& b = o->inf_adic;
  if (a.p == nullptr || b.p == nullptr) return false;
  switch (d->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
      return Iguales(a.p_adic_bool->texto_0, b.p_adic_bool->texto_0) &&
             Iguales(a.p_adic_bool->texto_1, b.p_adic_bool->texto_1);
    case DBITS:
      return BitsCompatibles(a.p_adic_bits, b.p_adic_bits);
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      return LimitesCompatibles(a.p_adic_float->lim, b.p_adic_float->lim);
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      return LimitesCompatibles(a.p_adic_float_selector->lim, b.p_adic_float_selector->lim);
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      return LimitesCompatibles(a.p_adic_float_fac->lim, b.p_adic_float_fac->lim);
    case DFLOAT_CON_UNIDBIT:
      return DosRangosCompatibles(a.p_adic_float_UNIDBIT, b.p_adic_float_UNIDBIT);
    case DFLOAT_CON_UNID3FASES:
      return DosRangosCompatibles(a.p_adic_float_UNID3FASES, b.p_adic_float_UNID3FASES);
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      return MismaLista(a.p_adic_dword_enum->num_ops, a.p_adic_dword_enum->p_ops_enum, b.p_adic_dword_enum->num_ops,
                        b.p_adic_dword_enum->p_ops_enum);
    case DDWORDENUM_MED:
      return MismaLista(a.p_adic_dword_enum_Med->num_ops, a.p_adic_dword_enum_Med->p_ops_enum,
                        b.p_adic_dword_enum_Med->num_ops, b.p_adic_dword_enum_Med->p_ops_enum);
    case DDWORDENUM_SEN: {
      const ADIC_ENUM_SEN* x = a.p_adic_dword_enum_Sen;
      const ADIC_ENUM_SEN* y = b.p_adic_dword_enum_Sen;
      return Iguales(x->clases_1, y->clases_1) && Iguales(x->clases_2, y->clases_2) &&
             MismaLista(x->num_ops, x->p_ops_enum, y->num_ops, y->p_ops_enum);
    }
    case DDWORDENUM_CON_UNIDBIT: {
      const ADIC_ENUM_UNIDBIT* x = a.p_adic_dword_enum_UNIDBIT;
      const ADIC_ENUM_UNIDBIT* y = b.p_adic_dword_enum_UNIDBIT;
      return MismaLista(x->num_ops[0], x->p_ops_enum[0], y->num_ops[0], y->p_ops_enum[0]) &&
             MismaLista(x->num_ops[1], x->p_ops_enum[1], y->num_ops[1], y->p_ops_enum[1]) &&
             Iguales(x->unids[0], y->unids[0]) && Iguales(x->unids[1], y->unids[1]);
    }
    case DOS8XASCII:
      // Only the maximum length has to agree, because a longer text from the copy might not fit in
      // the destination.
      return a.p_adic_OS8XAscii->long_max == b.p_adic_OS8XAscii->long_max;
    case DHHMM00:
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      return true;
    case DMASCS:
      return MascarasCompatibles(a.p_adic_masc, b.p_adic_masc);
    case DEDS:
    case DSDSLEDS:
      // Any counts: the paste stays inside both settings' arrays.
      return true;
    case DEDS8KVE:
      return Eds8KveCompatibles(a.p_adic_Eds8Kve, b.p_adic_Eds8Kve);
    case DINT32: {
      const ADIC_INT32* x = a.p_adic_int32;
      const ADIC_INT32* y = b.p_adic_int32;
      // When both limits are the same there is only one possible value, so the step no longer
      // matters: 5 to 5 with steps 1 and 2 is compatible, 0 to 10 with those steps is not.
      return x->val_inf == y->val_inf && x->val_sup == y->val_sup && (x->val_inf == x->val_sup || x->incr == y->incr);
    }
    case DDIR_MAC:
      return std::memcmp(a.p_adic_dir_mac->mac_min, b.p_adic_dir_mac->mac_min, 6) == 0 &&
             std::memcmp(a.p_adic_dir_mac->mac_max, b.p_adic_dir_mac->mac_max, 6) == 0;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

// Pastes one copy without asking whether its limits or options suit the destination; that check
// belongs to the caller, as in PegaAjustesCompatibles. What it guards here is memory: records of
// different types are not mixed, and the paste routines stop at the shorter of both sides.
void PegaAjusteCP(NODO_AJUSTE* p_ajuste_dest, const NODO_AJUSTE* p_ajuste_orig) {
  if (p_ajuste_dest == nullptr || p_ajuste_orig == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste_dest != NULL && p_ajuste_orig != NULL");
    return;
  }
  ASERCION_TEXTO(p_ajuste_orig->tipo_aj == p_ajuste_dest->tipo_aj,
                 "p_ajuste_orig->tipo_aj == p_ajuste_dest->tipo_aj");
  ASERCION_TEXTO(p_ajuste_orig->tiene_tablas == p_ajuste_dest->tiene_tablas,
                 "p_ajuste_orig->tiene_tablas == p_ajuste_dest->tiene_tablas");
  // Records of another type have another layout: nothing is read across.
  if (p_ajuste_orig->tipo_aj != p_ajuste_dest->tipo_aj) return;
  if (EsTipoBloque(p_ajuste_dest->tipo_aj)) {
    PegaBloque(p_ajuste_dest, p_ajuste_orig);
  } else if (EsTipoValor(p_ajuste_dest->tipo_aj)) {
    PegaValores(p_ajuste_dest, p_ajuste_orig);
  } else {
    ASERCION_TEXTO(false, "FALSE");
  }
}

// Looks only at the first copy, so it answers for a single setting. For a selection of several,
// PuedenPegarseAjustes compares every pair.
bool EsAjustePegable(const NODO_AJUSTE* p_ajuste) {
  const NODO_AJUSTE* p_orig = DameAjusteCP(0);
  return p_orig != nullptr && CopyPasteAjustesCompatibles(p_ajuste, p_orig);
}

// A trial of the paste that writes no values, though it does change the marks and consumes the
// list. It is stricter than the paste itself, as one bad pair refuses the whole selection. Copies
// left over do no harm: 2 marked settings against 3 copies can pass, 3 against 2 cannot.
bool PuedenPegarseAjustes(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* p_L_I_D) {
  std::vector<NODO_AJUSTE*> marcados;
  if (!AjustesMarcados(p_LD, p_L_I_D, &marcados)) return false;
  for (std::size_t k = 0; k < marcados.size(); ++k) {
    const NODO_AJUSTE* p_orig = DameAjusteCP(static_cast<int32_t>(k));
    if (p_orig == nullptr || !CopyPasteAjustesCompatibles(marcados[k], p_orig)) return false;
  }
  return !marcados.empty();
}

// Pastes by position and keeps going past a pair that does not fit. With 3 marked settings of
// which the second is incompatible, the first and third are pasted and the result is true. It
// consumes the selection list, like PuedenPegarseAjustes.
bool PegaAjustesCompatibles(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* p_L_I_D) {
  std::vector<NODO_AJUSTE*> marcados;
  if (!AjustesMarcados(p_LD, p_L_I_D, &marcados)) return false;
  int32_t ind_ajs_destino = 0;
  bool pegado = false;
  for (NODO_AJUSTE* p_ajuste_dest : marcados) {
    const NODO_AJUSTE* p_ajuste_orig = DameAjusteCP(ind_ajs_destino);
    ASERCION_TEXTO(p_ajuste_orig != nullptr, "p_ajuste_orig != NULL");
    // With more destinations than copies, those already handled keep their new values and the rest
    // are not touched.
    if (p_ajuste_orig == nullptr) break;
    // The index moves on before the compatibility check, so a skipped destination uses up its copy
    // and the later pairs stay aligned.
    ++ind_ajs_destino;
    // Limits, options or layouts that differ would let values in that the
    // destination cannot hold: such a pair is left as it is.
    const bool compatibles = CopyPasteAjustesCompatibles(p_ajuste_dest, p_ajuste_orig);
    ASERCION_TEXTO(compatibles, "CopyPasteAjustesCompatibles (p_ajuste_dest, p_ajuste_orig) == true");
    if (!compatibles) continue;
    PegaAjusteCP(p_ajuste_dest, p_ajuste_orig);
    pegado = true;
  }
  ASERCION_TEXTO(ind_ajs_destino != 0, "ind_ajs_destino != 0");
  // Comes after the loop, when all the pasted values are in place, and runs at least for table 0
  // when the device has no tables.
  for (int32_t t = 0; t < std::max(p_LD->n_tablas, 1); ++t) AplicaCondicionesPorTabla(p_LD, t);
  if (pegado) AvisaAjustesCambiados();
  return pegado;
}

// Fills the buffer from a selection and consumes the selection list on every path. A null list is
// not caught here but goes on to AjustesMarcados, which reports it.
bool CopiaAjustesSeleccionados(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* p_L_I_D) {
  if (p_L_I_D != nullptr && p_L_I_D->empty()) {
    ASERCION_TEXTO(false, "p_L_I_D->size() != 0");
    platform::CurrentUiHost().Beep();
    LiberaListaIds(p_L_I_D);
    return false;
  }
  std::vector<NODO_AJUSTE*> marcados;
  if (!AjustesMarcados(p_LD, p_L_I_D, &marcados)) return false;
  if (marcados.empty()) {
    MensajeBoxId(IDS_NINGUN_AJUSTE_EXPORTABLE);
    return false;
  }
  // The old copies are dropped only now, when there is something to replace them, so a selection
  // that fails or marks nothing leaves the previous contents ready to paste.
  VaciaAjustesCP();
  for (const NODO_AJUSTE* p_ajuste : marcados) CopiaAjusteCP(p_ajuste);
  // CopiaAjusteCP may refuse a setting, so the result tells whether at least one copy was really
  // stored.
  return !vec_ajs_CP.empty();
}
