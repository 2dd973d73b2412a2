/*
 * Builds one setting node of a device's settings tree and decodes its type-dependent additional
 * information from a packed block. ConstruyeAjuste asks the manager for level, texts, table use,
 * type and block, then hands the block to LeeInfoAdicAjuste, which reads it front to back through
 * a LectorBloqueAdic into a newly allocated record. The type alone picks the layout, so the order
 * of the reads is the format. Entries beyond a record's room are still read, to keep the cursor in
 * step. Value copies for device and PC are sized by the number of tables. An outputs setting
 * leaves its record on the device for a later LED setting.
 */
#include "model/nodos_ajuste.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/avisos.h"
#include "core/validadores.h"
#include "model/bloque_adic.h"
#include "model/logica_com.h"
#include "model/preguntas_gestor.h"

namespace {

// Rooms of the records; those of the logic records are the rooms of their
// communication buffers (logica_com.h).
constexpr int32_t kMaxAcrosFactor = 4;
// The readers index fixed arrays of the records up to these limits, so a limit raised here without
// enlarging the matching array would write past it.
constexpr int32_t kMaxOpcionesSelector = 16;
constexpr int32_t kMaxTarjetas = 8;
constexpr int32_t kMaxFisicas = MAX_ELEMS_LOGICA;  // also the inputs of a DEDS card
constexpr int32_t kMaxSalidasSds = MAX_REGS_SDS;
constexpr int32_t kMaxLedsLeds = MAX_REGS_LEDS;
constexpr int32_t kMaxReferencias = MAX_REFS_LISTA;
constexpr int32_t kMaxBytesBits = 100;
constexpr int32_t kMaxTextoOs8x = 128;
// The least an entry takes in a block, which bounds how many a block can
// hold: an option (integer and empty text), a bit of DBITS, a mask register
// and a logical input of DEDS.
constexpr std::size_t kMinBytesOpcion = 5;
// Integer (4), three empty texts (1 each) and the default byte (1). A minimum set too high would
// make Reservables allocate too few entries for a valid block, and the rest would be dropped.
constexpr std::size_t kMinBytesBit = 8;
constexpr std::size_t kMinBytesMascara = 9;
constexpr std::size_t kMinBytesElemED = 9;

// A count of 0 still allocates one record, so a null result means out of memory and nothing else.
// The failure is reported with the caller's text, but the null is returned all the same and each
// caller has to cope with it.
template <class T>
T* Nuevo(const char* asercion, std::size_t n = 1) {
  T* p = NuevoRegistro<T>(n > 0 ? n : 1);
  if (p == nullptr) ASERCION_TEXTO(false, asercion);
  return p;
}

// The room is deduced from the array, so a longer text is cut to N - 1 characters and stays
// terminated; a null text gives an empty field.
template <std::size_t N>
void CopiaTexto(char (&campo)[N], const char* texto) {
  std::snprintf(campo, N, "%s", texto != nullptr ? texto : "");
}

// How many entries of a count read from the block to allocate: no more than
// the rest of the block can hold; a count beyond it is a cut block, reported
// when the reading runs out.
std::size_t Reservables(const LectorBloqueAdic& b, int32_t n, std::size_t min_bytes) {
  // With 23 bytes left and entries of at least 5, 4 fit: a count of 3 reserves 3, a count of
  // 1000000 reserves 4, and a zero or negative count reserves none. A corrupt count therefore
  // can't trigger a huge allocation.
  const std::size_t caben = b.Restantes() / min_bytes;
  return n > 0 && static_cast<std::size_t>(n) < caben ? static_cast<std::size_t>(n) : (n > 0 ? caben : 0);
}

// A counted option list (value and text each) into a new array; *num the
// options read whole.
OPCION_ENUM* LeeOpciones(LectorBloqueAdic& b, int32_t n, int32_t* num, const char* asercion) {
  *num = 0;
  n = LimitaCuenta(n, INT32_MAX, "num_ops >= 0");
  const std::size_t reservados = Reservables(b, n, kMinBytesOpcion);
  OPCION_ENUM* ops = Nuevo<OPCION_ENUM>(asercion, reservados);
  // Takes the entries that have no slot, either because the allocation failed or because they lie
  // beyond the reserved ones. Reading them anyway keeps the cursor right for the fields that
  // follow the list.
  OPCION_ENUM sobrante{};
  for (int32_t i = 0; i < n && !b.Cortado(); ++i) {
    const bool cabe = ops != nullptr && static_cast<std::size_t>(i) < reservados;
    OPCION_ENUM& o = cabe ? ops[i] : sobrante;
    b.Entero(&o.valor);
    b.Texto(o.texto);
    // Counted one by one after a whole read, so an option cut in the middle is left out of *num
    // even though its slot may be partly filled.
    if (cabe && !b.Cortado()) *num = i + 1;
  }
  return ops;
}

// Five fields in block order: lower limit, upper limit, step, default and decimals. Types with two
// sets of limits call this twice in a row.
void LeeLimites(LectorBloqueAdic& b, LIMITES_FLOAT& lim) {
  b.Real(&lim.val_inf);
  b.Real(&lim.val_sup);
  b.Real(&lim.incr);
  b.Real(&lim.val_def);
  b.Entero(&lim.num_decs);
}

// The block's integers are read as signed; the cast keeps the bit pattern, so -1 becomes
// 0xFFFFFFFF. Used for attribute and input words, where the bits matter and not the sign.
void LeeNatural(LectorBloqueAdic& b, uint32_t* v) {
  int32_t n = 0;
  b.Entero(&n);
  *v = static_cast<uint32_t>(n);
}

// A counted list of numbers into a room of max; those beyond it are read and
// dropped. *guardados is the count kept; the count the block gave (0 when
// negative) is returned.
int32_t LeeNumeros(LectorBloqueAdic& b, int32_t* nums, int32_t max, int32_t* guardados, const char* asercion) {
  int32_t n = 0;
  b.Entero(&n);
  // The loop runs to the block's count and not to max. With a count of 70 and a room of 64, 64
  // numbers are stored, 6 are read and dropped, *guardados is 64 and 70 is returned.
  for (int32_t i = 0; i < n && !b.Cortado(); ++i) {
    int32_t v = 0;
    b.Entero(&v);
    if (i < max) nums[i] = v;
  }
  *guardados = LimitaCuenta(n, max, asercion);
  // The block's own count goes back because later parts of the block may hold one entry per number
  // given, dropped ones included; LeeSdsLeds relies on it for its defaults.
  return n > 0 ? n : 0;
}

// Value copies of n elements of tam bytes (at least one byte, so that an
// empty copy is not taken for a failure).
uint8_t* Copia(int64_t bytes, const char* asercion) {
  auto* p = static_cast<uint8_t*>(std::calloc(bytes > 0 ? static_cast<std::size_t>(bytes) : 1, 1));
  if (p == nullptr) ASERCION_TEXTO(false, asercion);
  return p;
}

// The device copy and the PC copy have the same size and start zeroed. The size is the bytes of
// one value times the number of tables, so a 4-byte float with 4 tables takes 16 bytes in each.
template <class R>
void Copias(R* r, int64_t bytes, const char* rele, const char* pc) {
  r->p_datos_Rele = Copia(bytes, rele);
  r->p_datos_PC = Copia(bytes, pc);
}

void LeeDatosSds(LectorBloqueAdic& b, DATOS_SDS& d) {
  for (uint32_t& e : d.entradas) LeeNatural(b, &e);
  b.Entero(&d.or_and);
  b.Entero(&d.tiempo);
}

// Same layout as an output's data except for the memorizado field, which sits between or_and and
// tiempo; the two readers are not interchangeable.
void LeeDatosLeds(LectorBloqueAdic& b, DATOS_LEDS& d) {
  for (uint32_t& e : d.entradas) LeeNatural(b, &e);
  b.Entero(&d.or_and);
  b.Entero(&d.memorizado);
  b.Entero(&d.tiempo);
}

// Reads the cards, a check total, the two counts of logical inputs and then the logical inputs
// themselves. Unlike most other types, this one gets no value copies here.
void LeeEds(LectorBloqueAdic& b, ADIC_EDS* r) {
  int32_t n = 0;
  b.Entero(&n);
  r->num_tarjetas = LimitaCuenta(n, kMaxTarjetas, "num_tarjetas <= 8");
  // The sum the block's cards give is checked; the record keeps the inputs
  // of the cards that fit.
  int32_t suma = 0;
  int64_t suma_bloque = 0;
  for (int32_t i = 0; i < n && !b.Cortado(); ++i) {
    int32_t k = 0;
    b.Entero(&k);
    // Cards of 16 and 80 inputs give 96 here, the figure the block's total must match, while the
    // record keeps 16 + 64 = 80. A ninth card also counts here but not in suma.
    suma_bloque += k;
    if (i < kMaxTarjetas) {
      r->num_EDs_tarjeta[i] = LimitaCuenta(k, kMaxFisicas, "num_EDs_tarjeta <= 64");
      suma += r->num_EDs_tarjeta[i];
    }
  }
  int32_t fis = 0;
  b.Entero(&fis);
  // Skipped on a cut block, where the sum covers just the cards that were read and a mismatch
  // would say nothing.
  if (!b.Cortado()) ASERCION_TEXTO(fis == suma_bloque, "num_EDs_fis == p_adic_EDs->num_EDs_fis");
  r->num_EDs_fis = suma;
  r->p_ED_FIS = Nuevo<ED_FIS>("p_adic_EDs->p_ED_FIS != NULL", static_cast<std::size_t>(suma));
  // Lays the inputs out flat, card after card: cards of 2 and 1 inputs give {0,0}, {0,1}, {1,0}.
  // The index k can't pass the array because suma was added up from these same limited counts;
  // cards not reached in a cut block keep a count of 0.
  for (int32_t t = 0, k = 0; r->p_ED_FIS != nullptr && t < r->num_tarjetas; ++t) {
    for (int32_t e = 0; e < r->num_EDs_tarjeta[t]; ++e, ++k) r->p_ED_FIS[k] = ED_FIS{t, e};
  }
  int32_t comms = 0;
  int32_t reales = 0;
  b.Entero(&comms);
  b.Entero(&reales);
  r->num_EDs_log_comms = LimitaCuenta(comms, INT32_MAX, "num_EDs_log_comms >= 0");
  reales = LimitaCuenta(reales, INT32_MAX, "num_EDs_log_real >= 0");
  // The room has to be worked out here, after both counts are read, because it depends on the
  // bytes left for the list itself.
  const std::size_t reservados = Reservables(b, reales, kMinBytesElemED);
  r->p_elem_log = Nuevo<ELEM_LOG_ED>("p_adic_EDs->p_elem_log != NULL", reservados);
  ELEM_LOG_ED sobrante{};
  for (int32_t i = 0; i < reales && !b.Cortado(); ++i) {
    const bool cabe = r->p_elem_log != nullptr && static_cast<std::size_t>(i) < reservados;
    ELEM_LOG_ED& e = cabe ? r->p_elem_log[i] : sobrante;
    b.Entero(&e.num_ED_log);
    b.Texto(e.texto);
    b.Entero(&e.num_log);
    // Grows only after a whole entry, so the count never covers a half-read input or a slot that
    // doesn't exist.
    if (cabe && !b.Cortado()) r->num_EDs_log_real = i + 1;
  }
}

void LeeSds(LectorBloqueAdic& b, ADIC_SDS* r, int64_t n_copias, LOGICAL_DEVICE* p_LD) {
  // The nine integers come before the option list: three sizes, five values kept as they are in
  // otros, and last the number of options, which LeeOpciones needs.
  int32_t v[9] = {};
  for (int32_t& x : v) b.Entero(&x);
  r->num_SDs_fis = LimitaCuenta(v[0], kMaxSalidasSds, "num_SDs_fis <= 256");
  r->num_SDs_B_OR = LimitaCuenta(v[1], kMaxReferencias, "num_SDs_B_OR <= 32");
  r->num_SDs_B_AND = LimitaCuenta(v[2], kMaxReferencias, "num_SDs_B_AND <= 32");
  for (int i = 0; i < 5; ++i) r->otros[i] = v[3 + i];
  r->p_elem_log = LeeOpciones(b, v[8], &r->num_elems_log, "p_adic_SDs->p_elem_log != NULL");
  // One record per output and table: 8 outputs with 4 tables make 32 in each copy. The limited
  // count is used, so the copies agree with num_SDs_fis.
  const int64_t n = n_copias * r->num_SDs_fis;
  r->p_datos_Rele = NuevasSalidasLogicas(n, r->num_SDs_B_OR, r->num_SDs_B_AND, "p_adic_SDs->p_datos_Rele != NULL");
  r->p_datos_PC = NuevasSalidasLogicas(n, r->num_SDs_B_OR, r->num_SDs_B_AND, "p_adic_SDs->p_datos_PC != NULL");
  // Each outputs setting replaces the previous one here, so LeeLeds sees the latest one built. The
  // pointer does not own the record and must not be used after that setting is freed.
  if (p_LD != nullptr) p_LD->p_adic_SDs_ultimo = r;
}

void LeeLeds(LectorBloqueAdic& b, ADIC_LEDS* r, int64_t n_copias, const LOGICAL_DEVICE* p_LD) {
  int32_t v[4] = {};
  for (int32_t& x : v) b.Entero(&x);
  r->num_LEDs_fis = LimitaCuenta(v[0], kMaxLedsLeds, "num_LEDs_fis <= 128");
  r->num_LEDs_B_OR = LimitaCuenta(v[1], kMaxReferencias, "num_LEDs_B_OR <= 32");
  r->num_LEDs_B_AND = LimitaCuenta(v[2], kMaxReferencias, "num_LEDs_B_AND <= 32");
  r->cuarto = v[3];
  // The logical elements are those of the outputs built before; with none
  // the list stays empty.
  if (p_LD != nullptr && p_LD->p_adic_SDs_ultimo != nullptr) {
    // The array is shared, not copied: it belongs to the outputs record, so it must be freed once,
    // through that record, and the LED record must not use it afterwards. This also makes the
    // build order matter, since an LED setting built before the outputs gets an empty list.
    r->num_elems_log = p_LD->p_adic_SDs_ultimo->num_elems_log;
    r->p_elem_log = p_LD->p_adic_SDs_ultimo->p_elem_log;
  }
  const int64_t n = n_copias * r->num_LEDs_fis;
  r->p_datos_Rele = NuevasSalidasLogicas(n, r->num_LEDs_B_OR, r->num_LEDs_B_AND, "p_adic_LEDs->p_datos_Rele != NULL");
  r->p_datos_PC = NuevasSalidasLogicas(n, r->num_LEDs_B_OR, r->num_LEDs_B_AND, "p_adic_LEDs->p_datos_PC != NULL");
}

void LeeSdsLeds(LectorBloqueAdic& b, ADIC_SDSLEDS* r, int64_t n_copias) {
  int32_t sds = 0;
  int32_t leds = 0;
  // The block interleaves its parts: output numbers, count of output elements, LED numbers, count
  // of LED elements, and only then the two option lists. That is why both element counts are held
  // in locals until both number lists are read.
  const int32_t sds_bloque = LeeNumeros(b, r->nums_Sds_fis, kMaxFisicas, &sds, "num_Sds_fis <= 64");
  int32_t elems_sds = 0;
  b.Entero(&elems_sds);
  const int32_t leds_bloque = LeeNumeros(b, r->nums_Leds_fis, kMaxFisicas, &leds, "num_Leds_fis <= 64");
  int32_t elems_leds = 0;
  b.Entero(&elems_leds);
  r->num_Sds_fis = sds;
  r->num_Leds_fis = leds;
  r->sds_elems_log = LeeOpciones(b, elems_sds, &r->num_sds_elems_log, "p_adic_SdsLeds->sds_elems_log != NULL");
  r->leds_elems_log = LeeOpciones(b, elems_leds, &r->num_leds_elems_log, "p_adic_SdsLeds->leds_elems_log != NULL");
  // Sized with the kept counts, while the loops over the defaults below run to the block's counts.
  // The product is made in 64 bits because n_copias is int64_t.
  const auto n_sds = static_cast<std::size_t>(n_copias * sds);
  const auto n_leds = static_cast<std::size_t>(n_copias * leds);
  r->p_datos_sds_val_def = Nuevo<DATOS_SDS>("p_adic_SdsLeds->p_datos_sds_val_def != NULL", n_sds);
  r->p_datos_sds_Rele = Nuevo<DATOS_SDS>("p_adic_SdsLeds->p_datos_sds_Rele != NULL", n_sds);
  r->p_datos_sds_PC = Nuevo<DATOS_SDS>("p_adic_SdsLeds->p_datos_sds_PC != NULL", n_sds);
  r->p_datos_leds_val_def = Nuevo<DATOS_LEDS>("p_adic_SdsLeds->p_datos_leds_val_def != NULL", n_leds);
  r->p_datos_leds_Rele = Nuevo<DATOS_LEDS>("p_adic_SdsLeds->p_datos_leds_Rele != NULL", n_leds);
  r->p_datos_leds_PC = Nuevo<DATOS_LEDS>("p_adic_SdsLeds->p_datos_leds_PC != NULL", n_leds);
  // One default per output and LED the block counted; those beyond the room
  // are read and dropped.
  for (int32_t i = 0; !b.Cortado() && i < sds_bloque; ++i) {
    DATOS_SDS d{};
    LeeDatosSds(b, d);
    if (i < sds && r->p_datos_sds_val_def != nullptr) r->p_datos_sds_val_def[i] = d;
  }
  for (int32_t i = 0; !b.Cortado() && i < leds_bloque; ++i) {
    DATOS_LEDS d{};
    LeeDatosLeds(b, d);
    if (i < leds && r->p_datos_leds_val_def != nullptr) r->p_datos_leds_val_def[i] = d;
  }
  r->cur_tipo = 0;
  r->ind_sd_actual = 0;
  r->ind_led_actual = 0;
}

// Each case stores its record in inf->p before reading, so whatever a cut block left behind still
// hangs from the node and can be freed with it. If the record can't be allocated, inf->p is null
// and the rest of the block stays unread. The copy count n is 64-bit so that the size products are
// not made in 32 bits.
void LeeAjuste(LectorBloqueAdic& b, int32_t tipo_aj, int64_t n, INF_ADIC_AJUSTE* inf, LOGICAL_DEVICE* p_LD) {
  switch (tipo_aj) {
    case DBOOL:
    case DBITSIMPLE: {
      auto* r = Nuevo<ADIC_BOOL>("p_adic_bool != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Texto(r->texto_0);
      b.Texto(r->texto_1);
      b.Byte(&r->val_def);
      Copias(r, n, "p_adic_bool->p_datos_Rele", "p_adic_bool->p_datos_PC");
      return;
    }
    case DBITS: {
      auto* r = Nuevo<ADIC_BITS>("p_adic_bits != NULL");
      if ((inf->p = r) == nullptr) return;
      int32_t bytes = 0;
      int32_t bits = 0;
      b.Entero(&bytes);
      b.Entero(&bits);
      // The limited byte count also sizes the value copies: 3 bytes with 4 tables take 12 bytes
      // per copy. It is separate from the number of described bits, which sets the length of
      // p_ops_0_1.
      r->num_bytes = LimitaCuenta(bytes, kMaxBytesBits, "num_bytes <= 100");
      bits = LimitaCuenta(bits, INT32_MAX, "num_bits >= 0");
      const std::size_t reservados = Reservables(b, bits, kMinBytesBit);
      r->p_ops_0_1 = Nuevo<OPCION_BIT>("p_adic_bits->p_ops_0_1 != NULL", reservados);
      OPCION_BIT sobrante{};
      for (int32_t i = 0; i < bits && !b.Cortado(); ++i) {
        const bool cabe = r->p_ops_0_1 != nullptr && static_cast<std::size_t>(i) < reservados;
        OPCION_BIT& o = cabe ? r->p_ops_0_1[i] : sobrante;
        b.Entero(&o.num_bit);
        b.Texto(o.nombre);
        b.Texto(o.texto_0);
        b.Texto(o.texto_1);
        b.Byte(&o.val_def);
        if (cabe && !b.Cortado()) r->num_bits = i + 1;
      }
      Copias(r, n * r->num_bytes, "p_adic_bits->p_datos_Rele", "p_adic_bits->p_datos_PC");
      return;
    }
    case DFLOAT:
    case DFACTOR_DE_FLOAT: {
      auto* r = Nuevo<ADIC_FLOAT>("p_adic_float != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeLimites(b, r->lim);
      LeeNatural(b, &r->atributos);
      // No step to round to: show every decimal a float keeps.
      if (FloatMenorEpsilon(r->lim.incr)) r->lim.num_decs = 9;
      Copias(r, n * 4, "p_adic_float->p_datos_Rele", "p_adic_float->p_datos_PC");
      return;
    }
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX: {
      auto* r = Nuevo<ADIC_FLOAT_FAC>("p_adic_float_fac != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeLimites(b, r->lim);
      // Set here and not taken from the block, which goes straight from the limits to the factor.
      CopiaTexto(r->texto, "{{}}");
      b.Real(&r->factor);
      LeeAcronimos(b, &r->num_facs, r->acros_facs, kMaxAcrosFactor, "num_ajs_fac <= 4");
      LeeAcronimos(b, &r->num_divs, r->acros_divs, kMaxAcrosFactor, "num_ajs_fac_div <= 4");
      LeeNatural(b, &r->atributos);
      Copias(r, n * 4, "p_adic_float_fac->p_datos_Rele", "p_adic_float_fac->p_datos_PC");
      return;
    }
    case DFLOAT_CON_UNIDBIT: {
      auto* r = Nuevo<ADIC_FLOAT_UNIDBIT>("p_adic_float_UNIDBIT != NULL");
      if ((inf->p = r) == nullptr) return;
      // Both sets of limits come first, then both units, so set i belongs with unit i although
      // they are not adjacent in the block.
      LeeLimites(b, r->lim[0]);
      LeeLimites(b, r->lim[1]);
      b.Texto(r->unids[0]);
      b.Texto(r->unids[1]);
      b.Texto(r->acro_unid_bit);
      Copias(r, n * 4, "p_adic_float_UNIDBIT->p_datos_Rele", "p_adic_float_UNIDBIT->p_datos_PC");
      return;
    }
    case DFLOAT_CON_UNID3FASES: {
      auto* r = Nuevo<ADIC_FLOAT_UNID3FASES>("p_adic_float_UNID3FASES != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeLimites(b, r->lim[0]);
      LeeLimites(b, r->lim[1]);
      b.Texto(r->unids[0]);
      b.Texto(r->unids[1]);
      b.Texto(r->acro_base_fases);
      b.Texto(r->acro_base_num);
      Copias(r, n * 4, "p_adic_float_UNID3FASES->p_datos_Rele", "p_adic_float_UNID3FASES->p_datos_PC");
      return;
    }
    case DFACTOR_DE_FLOAT_CON_SELECTOR: {
      auto* r = Nuevo<ADIC_FLOAT_SELECTOR>("p_adic_float_selector != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeLimites(b, r->lim);
      b.Texto(r->acro_selector);
      int32_t ops = 0;
      b.Entero(&ops);
      r->num_ops = LimitaCuenta(ops, kMaxOpcionesSelector, "num_ops <= 16");
      // Bounded by the count in the block, not by num_ops: with 20 options the last 4 still have
      // their value and text consumed before the copies are made.
      for (int32_t i = 0; i < ops && !b.Cortado(); ++i) {
        int32_t v = 0;
        b.Entero(&v);
        if (i < kMaxOpcionesSelector) {
          r->valores[i] = v;
          b.Texto(r->acros_facs[i], 96);
        } else {
          b.SaltaTexto();
        }
      }
      Copias(r, n * 4, "p_adic_float_selector->p_datos_Rele", "p_adic_float_selector->p_datos_PC");
      return;
    }
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET: {
      auto* r = Nuevo<ADIC_ENUM>("p_adic_dword_enum != NULL");
      if ((inf->p = r) == nullptr) return;
      int32_t ops = 0;
      b.Entero(&ops);
      b.Entero(&r->val_def);
      r->p_ops_enum = LeeOpciones(b, ops, &r->num_ops, "p_adic_dword_enum->p_ops_enum != NULL");
      // Only the stored value depends on the type; in the block the default and the option values
      // are full integers for all four. A DWORDENUM with 4 tables takes 8 bytes per copy.
      const int64_t tam = tipo_aj == DBYTEENUM ? 1 : tipo_aj == DWORDENUM ? 2 : 4;
      Copias(r, n * tam, "p_adic_dword_enum->p_datos_Rele", "p_adic_dword_enum->p_datos_PC");
      return;
    }
    case DDWORDENUM_MED: {
      auto* r = Nuevo<ADIC_ENUM_MED>("p_adic_dword_enum_Med != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Texto(r->clases);
      int32_t ops = 0;
      b.Entero(&ops);
      b.Entero(&r->val_def);
      r->p_ops_enum = LeeOpciones(b, ops, &r->num_ops, "p_adic_dword_enum_Med->p_ops_enum != NULL");
      Copias(r, n * 4, "p_adic_dword_enum_Med->p_datos_Rele", "p_adic_dword_enum_Med->p_datos_PC");
      return;
    }
    case DDWORDENUM_SEN: {
      auto* r = Nuevo<ADIC_ENUM_SEN>("p_adic_dword_enum_Sen != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Texto(r->clases_1);
      b.Texto(r->clases_2);
      int32_t ops = 0;
      b.Entero(&ops);
      b.Entero(&r->val_def);
      r->p_ops_enum = LeeOpciones(b, ops, &r->num_ops, "p_adic_dword_enum_Sen->p_ops_enum != NULL");
      Copias(r, n * 4, "p_adic_dword_enum_Sen->p_datos_Rele", "p_adic_dword_enum_Sen->p_datos_PC");
      return;
    }
    case DDWORDENUM_CON_UNIDBIT: {
      auto* r = Nuevo<ADIC_ENUM_UNIDBIT>("p_adic_dword_enum_UNIDBIT != NULL");
      if ((inf->p = r) == nullptr) return;
      // Both counts and both defaults precede the two option lists, so the counts wait here until
      // the lists are reached.
      int32_t ops[2] = {};
      b.Entero(&ops[0]);
      b.Entero(&ops[1]);
      b.Entero(&r->val_def[0]);
      b.Entero(&r->val_def[1]);
      for (int i = 0; i < 2; ++i) {
        r->p_ops_enum[i] =
            LeeOpciones(b, ops[i], &r->num_ops[i], "p_adic_dword_enum_UNIDBIT->p_ops_enum != NULL");
      }
      b.Texto(r->unids[0]);
      b.Texto(r->unids[1]);
      b.Texto(r->acro_unid_bit);
      Copias(r, n * 4, "p_adic_dword_enum_UNIDBIT->p_datos_Rele", "p_adic_dword_enum_UNIDBIT->p_datos_PC");
      return;
    }
    case DOS8XASCII: {
      auto* r = Nuevo<ADIC_OS8XASCII>("p_adic_OS8XAscii != NULL");
      if ((inf->p = r) == nullptr) return;
      int32_t largo = 0;
      b.Entero(&largo);
      r->long_max = LimitaCuenta(largo, kMaxTextoOs8x, "long_max <= 128");
      // A length of 200 stores 128 bytes and then passes over the other 72 with a null
      // destination. The second step is taken only when the first read succeeded.
      if (b.Bytes(r->val_def, static_cast<std::size_t>(r->long_max)) && largo > r->long_max) {
        b.Bytes(nullptr, static_cast<std::size_t>(largo - r->long_max));
      }
      // Each table gets the full 128 bytes whatever long_max is, so table t starts at a fixed
      // multiple of 128.
      Copias(r, n * kMaxTextoOs8x, "p_adic_OS8XAscii->p_datos_Rele", "p_adic_OS8XAscii->p_datos_PC");
      return;
    }
    case DHHMM00: {
      auto* r = Nuevo<ADIC_HHMM>("p_adic_hhmm != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Byte(&r->hora);
      b.Byte(&r->minuto);
      // The block carries just hour and minute; the third byte is filled in here, and the value
      // copies hold all three bytes per table.
      r->cero = 0;
      Copias(r, n * 3, "p_adic_hhmm->p_datos_Rele", "p_adic_hhmm->p_datos_PC");
      return;
    }
    case DMASCS: {
      auto* r = Nuevo<ADIC_MASC>("p_adic_masc != NULL");
      if ((inf->p = r) == nullptr) return;
      int32_t regs = 0;
      b.Entero(&regs);
      regs = LimitaCuenta(regs, INT32_MAX, "num_regs >= 0");
      const std::size_t reservados = Reservables(b, regs, kMinBytesMascara);
      r->p_mascs = Nuevo<MASCARA>("p_adic_masc->p_mascs != NULL", reservados);
      for (int32_t i = 0; i < regs && !b.Cortado(); ++i) {
        const bool cabe = r->p_mascs != nullptr && static_cast<std::size_t>(i) < reservados;
        // Declared inside the loop, unlike the spare entries of the other lists, because it
        // receives a pointer: each pass has to start with a null p_bits.
        MASCARA sobrante{};
        MASCARA& m = cabe ? r->p_mascs[i] : sobrante;
        // A register started is the record's, to be freed with it.
        if (cabe) r->num_regs = i + 1;
        b.Entero(&m.numero);
        b.Texto(m.nombre);
        int32_t bits = 0;
        b.Entero(&bits);
        m.p_bits = LeeOpciones(b, bits, &m.num_bits, "p_mascs->p_bits != NULL");
        // A register without a slot has no owner, so its bit list is released at once; otherwise
        // it would leak on the next pass.
        if (!cabe) std::free(sobrante.p_bits);
      }
      // Must stay after the loop, because num_regs is only known then. Each register takes 4 bytes
      // per table: 3 registers with 4 tables make 48 bytes per copy.
      Copias(r, n * 4 * r->num_regs, "p_adic_masc->p_datos_Rele", "p_adic_masc->p_datos_PC");
      return;
    }
    case DEDS: {
      auto* r = Nuevo<ADIC_EDS>("p_adic_EDs != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeEds(b, r);
      return;
    }
    case DSDS: {
      auto* r = Nuevo<ADIC_SDS>("p_adic_SDs != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeSds(b, r, n, p_LD);
      return;
    }
    case DLEDS: {
      auto* r = Nuevo<ADIC_LEDS>("p_adic_LEDs != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeLeds(b, r, n, p_LD);
      return;
    }
    case DSDSLEDS: {
      auto* r = Nuevo<ADIC_SDSLEDS>("p_adic_SdsLeds != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeSdsLeds(b, r, n);
      return;
    }
    case DEDS8KVE: {
      auto* r = Nuevo<ADIC_EDS8KVE>("p_adic_Eds8Kve != NULL");
      if ((inf->p = r) == nullptr) return;
      // The returned block count is not needed, as no per-input defaults follow in this layout.
      LeeNumeros(b, r->nums_Eds8Kve_fis, kMaxFisicas, &r->num_Eds8Kve_fis, "num_Eds8Kve_fis <= 64");
      int32_t elems = 0;
      b.Entero(&elems);
      r->eds8kve_elems_log = LeeOpciones(b, elems, &r->num_elems_log, "p_adic_Eds8Kve->eds8kve_elems_log != NULL");
      // One typed record per kept input and table, zeroed by the allocation, in place of the raw
      // bytes used for simple values.
      const auto copias = static_cast<std::size_t>(n * r->num_Eds8Kve_fis);
      r->p_datos_eds8kve_Rele = Nuevo<DATOS_ED8KVE_FIS>("p_adic_Eds8Kve->p_datos_eds8kve_Rele != NULL", copias);
      r->p_datos_eds8kve_PC = Nuevo<DATOS_ED8KVE_FIS>("p_adic_Eds8Kve->p_datos_eds8kve_PC != NULL", copias);
      r->ind_entrada_actual = 0;
      return;
    }
    case DINT32: {
      auto* r = Nuevo<ADIC_INT32>("p_adic_int32 != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Entero(&r->val_inf);
      b.Entero(&r->val_sup);
      b.Entero(&r->incr);
      b.Entero(&r->val_def);
      Copias(r, n * 4, "p_adic_int32->p_datos_Rele", "p_adic_int32->p_datos_PC");
      return;
    }
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK: {
      auto* r = Nuevo<ADIC_DIR_IP>("p_adic_dir_ip != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Bytes(r->val_def, sizeof r->val_def);
      Copias(r, n * 4, "p_adic_dir_ip->p_datos_Rele", "p_adic_dir_ip->p_datos_PC");
      return;
    }
    case DDIR_MAC: {
      auto* r = Nuevo<ADIC_DIR_MAC>("p_adic_dir_mac != NULL");
      if ((inf->p = r) == nullptr) return;
      // The profile side packs the default first.
      b.Bytes(r->mac_def, sizeof r->mac_def);
      b.Bytes(r->mac_min, sizeof r->mac_min);
      b.Bytes(r->mac_max, sizeof r->mac_max);
      Copias(r, n * 6, "p_adic_dir_mac->p_datos_Rele", "p_adic_dir_mac->p_datos_PC");
      return;
    }
    default:
      // An unknown type is reported and leaves inf->p null, as LeeInfoAdicAjuste set it, with
      // nothing read from the block.
      SWITCH_FALLIDO();
      return;
  }
}

}  // namespace

// Returns n output records, each owning two separately allocated arrays, for its OR and its AND
// references. Whoever frees the result must free those arrays before the outer one: 32 records
// mean 64 inner arrays.
SALIDA_LOGICA* NuevasSalidasLogicas(int64_t n, int32_t n_or, int32_t n_and, const char* asercion) {
  auto* s = Nuevo<SALIDA_LOGICA>(asercion, static_cast<std::size_t>(n));
  if (s == nullptr) return nullptr;
  bool bien = true;
  for (int64_t i = 0; i < n; ++i) {
    // At least one element is requested, so a null pointer here means out of memory even when the
    // output has no references.
    s[i].p_B_OR = NuevoRegistro<uint32_t>(static_cast<std::size_t>(n_or > 0 ? n_or : 1));
    s[i].p_B_AND = NuevoRegistro<uint32_t>(static_cast<std::size_t>(n_and > 0 ? n_and : 1));
    bien = bien && s[i].p_B_OR != nullptr && s[i].p_B_AND != nullptr;
  }
  // Reported once, after the loop, however many allocations failed. The array is still returned,
  // so a caller may find null reference lists in some records.
  if (!bien) ASERCION_TEXTO(false, asercion);
  return s;
}

bool LeeInfoAdicAjuste(int32_t tipo_aj, const uint8_t* bloque, int32_t tam, int32_t n_copias, INF_ADIC_AJUSTE* inf,
                       LOGICAL_DEVICE* p_LD) {
  // Cleared first so that an unknown type or a failed allocation leaves null and not a stale
  // pointer.
  inf->p = nullptr;
  LectorBloqueAdic b(bloque, tam);
  // A count below 1 is raised to 1, since a setting without tables still needs room for one value.
  LeeAjuste(b, tipo_aj, n_copias > 0 ? n_copias : 1, inf, p_LD);
  // The result tells whether the block was used up exactly; it does not undo anything, so the
  // record in inf->p is the caller's to free in either case.
  return ConsumidoExacto(b, tam, "tam_AdicAj == tam_AdicAj_par");
}

// Returns a new node, or null when out of memory. The node points to its group but is not added to
// the group's children here; that is left to the caller. The group must already be linked to its
// parents, because the level check walks up from it.
NODO_AJUSTE* ConstruyeAjuste(const char* acro, int32_t nivel_par, int32_t orden, LOGICAL_DEVICE* p_LD, SESION_INT* ses,
                             GRUPO_AJUSTES* p_grp) {
  auto* p_aju = Nuevo<NODO_AJUSTE>("p_aju != NULL");
  if (p_aju == nullptr) return nullptr;
  const PREGUNTAS_GESTOR& g = PreguntasGestor();
  const char* clave = p_LD != nullptr ? p_LD->clave_LD : "";
  CopiaTexto(p_aju->acro_aju, acro);
  // From here on the questions use the node's own copy, so they go out with exactly the acronym
  // the node stores, even if a long one was cut to 95 characters.
  acro = p_aju->acro_aju;
  p_aju->p_grp_aju = p_grp;
  p_aju->p_LD = p_LD;

  const int32_t nivel = g.NivelAjuste(acro, clave, ses);
  // Three views of the level are compared: the manager's answer, the caller's and the number of
  // groups above. A setting in a group directly under the root counts that group and the root,
  // which gives 2, the minimum. The node keeps the manager's answer.
  ASERCION(nivel == nivel_par);
  ASERCION(nivel >= 2);
  p_aju->nivel = nivel;
  p_aju->orden = orden;
  const int32_t nivel_loc = NivelPorPadres(p_grp);
  ASERCION(nivel_loc == p_aju->nivel);

  g.TextoAjuste(p_aju->texto_prf, sizeof p_aju->texto_prf, acro, clave, ses);
  // The displayed text starts equal to the profile's; texto_prf keeps the original should texto be
  // changed later.
  CopiaTexto(p_aju->texto, p_aju->texto_prf);
  g.Texto2Ajuste(p_aju->acro_unids, sizeof p_aju->acro_unids, acro, clave, ses);

  p_aju->tiene_tablas = g.AjusteTieneTablas(acro, clave, ses);
  int32_t n_tablas = 1;
  if (p_LD != nullptr) {
    ASERCION(p_LD->n_tablas >= 0);
    // A device without tables has one, and none of its settings has tables.
    if (p_LD->n_tablas < 1) p_LD->n_tablas = 1;
    n_tablas = p_LD->n_tablas;
  }
  // Has to come before n is worked out and the block is read, because it decides how many value
  // copies are made.
  if (n_tablas == 1) p_aju->tiene_tablas = false;

  p_aju->tipo_aj = g.AtributoAjuste(acro, clave, ses);
  int32_t tam = 0;
  uint8_t* p_AdicAj = g.AdicAjuste(&tam, acro, clave, ses);
  ASERCION(p_AdicAj != NULL);
  // With 4 tables, a setting that uses them gets 4 copies of its value and one that doesn't gets
  // 1.
  const int32_t n = p_aju->tiene_tablas ? n_tablas : 1;

  p_aju->condiciona_unidades = false;
  p_aju->condiciona_estado = false;
  p_aju->concatenado = false;
  p_aju->condiciona_ajustes8KVE = false;
  p_aju->num_ajustes_condicionados8KVE = 0;
  p_aju->num_ajustes_condicionadosHAZ = 0;
  p_aju->p_cid_tk = nullptr;
  p_aju->seleccionado = false;

  // The result is not used: a node whose block didn't match is still returned, with whatever could
  // be read.
  LeeInfoAdicAjuste(p_aju->tipo_aj, p_AdicAj, tam, n, &p_aju->inf_adic, p_LD);
  // The block belongs to this function and ends here, so a record must copy what it needs and keep
  // no pointer into it.
  std::free(p_AdicAj);

  // The value copies exist by now but hold just zeros; with these bitmaps clear, no table counts
  // as having a value, a difference or an invalid mark.
  p_aju->bits_valor_rele = 0;
  p_aju->bits_valor_PC = 0;
  p_aju->bits_diff = 0;
  p_aju->bits_inv = 0;
  return p_aju;
}
