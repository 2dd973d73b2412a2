/*
 * Translates logic settings between their structured records and the byte layout of a
 * communication buffer. A converter first checks the setting kind, direction, size and record
 * pointers, then walks records and buffer side by side, with one function serving both directions.
 * Dame_tam_dato_COM_Logica is the shared source of buffer lengths: TamanioValido recomputes the
 * length and compares it with the caller's tamanio. DSDS and DLEDS share one record routine and
 * work on the block that the caller passes, which DameSalidasTabla can locate; the other kinds
 * have layouts of their own and pick the copy themselves.
 */
#include "model/logica_com.h"

#include <cstring>

#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "model/logical_device.h"

namespace {

// Offsets in a DSDS or DLEDS record.
constexpr int kOffCuentaOr = 0;
// Each list has room for 32 references of 4 bytes, so the OR list ends at 4 + 32 * 4 = 132, where
// the AND count starts.
constexpr int kOffRefsOr = 4;
constexpr int kOffCuentaAnd = 132;
constexpr int kOffRefsAnd = 136;
constexpr int kOffOrAnd = 264;
// Four bytes in an output record but a single byte in a LED record. Bytes 272 to 275 belong to no
// field and are encoded as zero.
constexpr int kOffCuarto = 268;

// 16 reference bytes plus two 16-bit words.
constexpr int32_t kTamRegSalida = 20;
// 9 reference bytes, one byte of packed flags and one 16-bit word.
constexpr int32_t kTamRegLed = 12;
// 8 reference words plus the or_and word.
constexpr int32_t kPalabrasEd8Kve = 9;

// A setting without tables, without a device or with a device that declares fewer than one table
// counts as having one, so index 0 stays valid.
int32_t NumTablas(const NODO_AJUSTE* p_ajuste) {
  if (!p_ajuste->tiene_tablas || p_ajuste->p_LD == nullptr || p_ajuste->p_LD->n_tablas < 1) return 1;
  return p_ajuste->p_LD->n_tablas;
}

// Inclusive check. The counts size buffers and bound loops, so it has to pass before n is
// multiplied or used as a limit.
bool CuentaEnRango(int32_t n, int32_t max, const char* asercion) {
  const bool ok = n >= 0 && n <= max;
  ASERCION_TEXTO(ok, asercion);
  return ok;
}

// Later code compares loc_rem with just one of the two values, so any other number would silently
// select a copy.
bool CopiaValida(int32_t loc_rem) {
  const bool ok = loc_rem == REMOTO || loc_rem == LOCAL;
  ASERCION_TEXTO(ok, "loc_rem == REMOTO || loc_rem == LOCAL");
  return ok;
}

// A size of 0 is the error value, hence esperado > 0: a DSDSLEDS setting with no outputs and no
// LEDs is refused even when tamanio is 0.
bool TamanioValido(const NODO_AJUSTE* p_ajuste, int32_t tamanio) {
  const int32_t esperado = Dame_tam_dato_COM_Logica(p_ajuste);
  const bool ok = esperado > 0 && tamanio == esperado;
  ASERCION_TEXTO(ok, "tamanio == Dame_tam_dato_COM (p_ajuste)");
  return ok;
}

// Byte form: bits 0-6 of the number, bit 7 the flag. Word form: bits 0-14
// and bit 15. Decoding keeps bits 17-31 of the reference.
uint8_t RefAByte(uint32_t ref) {
  // 0x00010005 becomes 0x85. Bits 7-15 of the number do not fit, so 0xFFFF becomes 0x7F.
  return static_cast<uint8_t>((ref & 0x7Fu) | ((ref & REF_FLAG) != 0 ? 0x80u : 0u));
}
// With 0x00F00003 stored, byte 0x85 gives 0x00F10005.
void ByteARef(uint8_t b, uint32_t* ref) {
  *ref = (*ref & ~(REF_NUMERO | REF_FLAG)) | ((b & 0x80u) != 0 ? REF_FLAG : 0u) | (b & 0x7Fu);
}
// 0x00012345 becomes 0xA345; bit 15 of the number gives way to the flag.
uint16_t RefAPalabra(uint32_t ref) {
  return static_cast<uint16_t>((ref & 0x7FFFu) | ((ref & REF_FLAG) != 0 ? 0x8000u : 0u));
}
void PalabraARef(uint16_t w, uint32_t* ref) {
  *ref = (*ref & ~(REF_NUMERO | REF_FLAG)) | ((w & 0x8000u) != 0 ? REF_FLAG : 0u) | (w & 0x7FFFu);
}

// What differs between DSDS and DLEDS for the shared routine. The counts must already be
// range-checked, because ConvierteSalidasCom uses them as loop limits without testing them again.
struct FormaSalidas {
  int32_t num_fis;
  int32_t num_or;
  int32_t num_and;
  bool es_led;
};

// Writes the setting's full list length as the count, unused references included. A missing list
// goes out with count 0, and slots past n keep the zeros the caller put there.
void EscribeLista(uint32_t* lista, int32_t n, uint8_t* p_cuenta, uint8_t* p_refs) {
  if (lista == nullptr) n = 0;
  Escribe32(p_cuenta, static_cast<uint32_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    lista[i] |= REF_BITS_20_23;
    Escribe32(p_refs + 4 * i, lista[i]);
  }
}

// The count comes from the buffer, so it is clamped to 0..n before it limits the copy. With n = 8,
// a count of 40 reads 8 references; a count of 3 reads 3 and marks the other 5 as unused.
void LeeLista(uint32_t* lista, int32_t n, const uint8_t* p_cuenta, const uint8_t* p_refs, bool limpia_flag) {
  if (lista == nullptr) return;
  int32_t cuenta = LeeEntero32(p_cuenta);
  if (cuenta < 0) cuenta = 0;
  if (cuenta > n) cuenta = n;
  // The whole 32-bit word replaces the reference, unlike the byte and word forms, which keep the
  // upper bits.
  for (int32_t i = 0; i < cuenta; ++i) lista[i] = Lee32(p_refs + 4 * i);
  for (int32_t i = cuenta; i < n; ++i) {
    // OR-ing sets the number to 0xFFFF and leaves the upper bits: 0x00F10005 becomes 0x00F1FFFF,
    // or 0x00F0FFFF when the flag is cleared too.
    lista[i] |= REF_NINGUNA;
    if (limpia_flag) lista[i] &= ~REF_FLAG;
  }
}

// Record i starts at byte i * 276. The buffer has a fixed size, so just the first num_fis records
// carry data, and decoding ignores the rest.
bool ConvierteSalidasCom(SALIDA_LOGICA* p_datos, uint8_t* buffer, const NODO_AJUSTE* p_ajuste, int32_t tamanio,
                         int direccion, const FormaSalidas& f) {
  if (direccion != DATOS_A_BUFFER && direccion != BUFFER_A_DATOS) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  if (!TamanioValido(p_ajuste, tamanio)) return false;
  ASERCION_TEXTO(p_datos != nullptr && buffer != nullptr, "p_datos != NULL && buffer != NULL");
  if (p_datos == nullptr || buffer == nullptr) return false;
  // Unused records and list slots must not carry old memory: with 10 outputs, records 10 to 255 go
  // out as zeros.
  if (direccion == DATOS_A_BUFFER) std::memset(buffer, 0, static_cast<std::size_t>(tamanio));
  for (int32_t i = 0; i < f.num_fis; ++i) {
    SALIDA_LOGICA& s = p_datos[i];
    uint8_t* r = buffer + static_cast<std::size_t>(i) * TAM_REG_SDS_LEDS;
    if (direccion == DATOS_A_BUFFER) {
      EscribeLista(s.p_B_OR, f.num_or, r + kOffCuentaOr, r + kOffRefsOr);
      EscribeLista(s.p_B_AND, f.num_and, r + kOffCuentaAnd, r + kOffRefsAnd);
      Escribe32(r + kOffOrAnd, static_cast<uint32_t>(s.or_and));
      if (f.es_led) {
        r[kOffCuarto] = s.cuarto != 0 ? 1 : 0;
      } else {
        Escribe32(r + kOffCuarto, static_cast<uint32_t>(s.cuarto));
      }
    } else {
      LeeLista(s.p_B_OR, f.num_or, r + kOffCuentaOr, r + kOffRefsOr, !f.es_led);
      LeeLista(s.p_B_AND, f.num_and, r + kOffCuentaAnd, r + kOffRefsAnd, !f.es_led);
      s.or_and = LeeEntero32(r + kOffOrAnd);
      s.cuarto = f.es_led ? r[kOffCuarto] : LeeEntero32(r + kOffCuarto);
    }
  }
  return true;
}

}  // namespace

int32_t Dame_tam_dato_COM_Logica(const NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr || p_ajuste->inf_adic.p == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste->inf_adic.p != NULL");
    return 0;
  }
  const INF_ADIC_AJUSTE& ia = p_ajuste->inf_adic;
  switch (p_ajuste->tipo_aj) {
    case DEDS: {
      const int32_t n = ia.p_adic_EDs->num_EDs_log_comms;
      // The upper limit leaves room for the + 2 below without overflowing int32_t.
      if (!CuentaEnRango(n, 0x7FFFFFFF - 2, "p_adic_EDs->num_EDs_log_comms >= 0")) return 0;
      return n + 2;
    }
    case DSDS:
      // The full room is sent whatever the number of physical outputs; the same holds for LEDs.
      return MAX_REGS_SDS * TAM_REG_SDS_LEDS;
    case DLEDS:
      return MAX_REGS_LEDS * TAM_REG_SDS_LEDS;
    case DSDSLEDS: {
      const ADIC_SDSLEDS* a = ia.p_adic_SdsLeds;
      if (!CuentaEnRango(a->num_Sds_fis, MAX_ELEMS_LOGICA, "num_Sds_fis <= 64") ||
          !CuentaEnRango(a->num_Leds_fis, MAX_ELEMS_LOGICA, "num_Leds_fis <= 64")) {
        return 0;
      }
      // 16 outputs and 8 LEDs take 320 + 96 = 416 bytes. The limits of 64 keep the sum at 2048 or
      // less.
      return kTamRegSalida * a->num_Sds_fis + kTamRegLed * a->num_Leds_fis;
    }
    case DEDS8KVE: {
      const ADIC_EDS8KVE* a = ia.p_adic_Eds8Kve;
      if (!CuentaEnRango(a->num_Eds8Kve_fis, MAX_ELEMS_LOGICA, "num_Eds8Kve_fis <= 64")) return 0;
      return 2 * kPalabrasEd8Kve * a->num_Eds8Kve_fis;
    }
    default:
      ASERCION_TEXTO(false, "FALSE");
      return 0;
  }
}

// Returns a pointer into the setting's own array, not a copy, so writes through it change the
// setting.
SALIDA_LOGICA* DameSalidasTabla(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem) {
  if (p_ajuste == nullptr || p_ajuste->inf_adic.p == nullptr || !CopiaValida(loc_rem)) return nullptr;
  const int32_t tot_tablas = NumTablas(p_ajuste);
  if (ind_tabla < 0 || ind_tabla >= tot_tablas) {
    ASERCION_TEXTO(false, "ind_tabla < tot_tablas");
    return nullptr;
  }
  SALIDA_LOGICA* base = nullptr;
  int32_t num_fis = 0;
  switch (p_ajuste->tipo_aj) {
    case DSDS: {
      ADIC_SDS* a = p_ajuste->inf_adic.p_adic_SDs;
      base = loc_rem == REMOTO ? a->p_datos_Rele : a->p_datos_PC;
      num_fis = a->num_SDs_fis;
      break;
    }
    case DLEDS: {
      ADIC_LEDS* a = p_ajuste->inf_adic.p_adic_LEDs;
      base = loc_rem == REMOTO ? a->p_datos_Rele : a->p_datos_PC;
      num_fis = a->num_LEDs_fis;
      break;
    }
    default:
      ASERCION_TEXTO(false, "FALSE");
      return nullptr;
  }
  // A negative count would turn into a huge offset once cast to size_t.
  if (base == nullptr || num_fis < 0) return nullptr;
  // With 10 outputs per table, table 2 starts at record 20.
  return base + static_cast<std::size_t>(ind_tabla) * static_cast<std::size_t>(num_fis);
}

// Buffer slots are matched through num_log, so the order of the elements in the array does not
// matter. loc_rem is checked just for decoding, since encoding does not use it.
bool ConvierteEdsCom(ADIC_EDS* p_adic_EDs, uint8_t* buffer, const NODO_AJUSTE* p_ajuste, int32_t tamanio,
                     int direccion, int32_t loc_rem) {
  if (p_ajuste == nullptr || p_ajuste->tipo_aj != DEDS) {
    ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DEDS");
    return false;
  }
  if (direccion != DATOS_A_BUFFER && direccion != BUFFER_A_DATOS) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  if (!TamanioValido(p_ajuste, tamanio) || (direccion == BUFFER_A_DATOS && !CopiaValida(loc_rem))) return false;
  ASERCION_TEXTO(p_adic_EDs != nullptr && buffer != nullptr, "p_adic_EDs != NULL && buffer != NULL");
  if (p_adic_EDs == nullptr || buffer == nullptr) return false;
  const int32_t n_log = p_adic_EDs->num_EDs_log_comms;
  ELEM_LOG_ED* elems = p_adic_EDs->p_elem_log;
  // A missing array or a non-positive count becomes zero elements: encoding then sends empty
  // slots, decoding changes nothing, and both still return true.
  const int32_t n_elems = elems != nullptr && p_adic_EDs->num_EDs_log_real > 0 ? p_adic_EDs->num_EDs_log_real : 0;
  if (direccion == DATOS_A_BUFFER) {
    std::memset(buffer, 0, static_cast<std::size_t>(n_log));
    for (int32_t i = 0; i < n_elems; ++i) {
      const ELEM_LOG_ED& e = elems[i];
      // An entry without a slot on the wire has nothing to send.
      if (!(e.num_log > 0 && e.num_log <= n_log)) continue;
      // num_log counts from 1: logical input 3 assigned to input 5 and negated puts 0x85 in
      // buffer[2]. If two elements share a num_log, the later one wins.
      buffer[e.num_log - 1] = static_cast<uint8_t>((e.ED_fis_PC & 0x7F) | (e.neg_PC ? 0x80 : 0));
    }
    return true;
  }
  // The first element with num_log L takes the byte; a later duplicate keeps its old values, and a
  // slot without an element is skipped.
  for (int32_t L = 1; L <= n_log; ++L) {
    ELEM_LOG_ED* e = nullptr;
    for (int32_t i = 0; i < n_elems && e == nullptr; ++i) {
      if (elems[i].num_log == L) e = &elems[i];
    }
    if (e == nullptr) continue;
    const uint8_t b = buffer[L - 1];
    const int32_t num = b & 0x7F;
    const bool flag = (b & 0x80) != 0;
    // The relay copy keeps the number as received. In the PC copy a number above num_EDs_fis, such
    // as 40 on a device with 32 inputs, becomes 0 without flag.
    if (loc_rem == REMOTO) {
      e->ED_fis_Rele = num;
      e->neg_Rele = flag;
    } else if (num <= p_adic_EDs->num_EDs_fis) {
      e->ED_fis_PC = num;
      e->neg_PC = flag;
    } else {
      e->ED_fis_PC = 0;
      e->neg_PC = false;
    }
  }
  return true;
}

bool ConvierteSdsCom(SALIDA_LOGICA* p_datos, uint8_t* buffer, const NODO_AJUSTE* p_ajuste, int32_t tamanio,
                     int direccion) {
  if (p_ajuste == nullptr || p_ajuste->tipo_aj != DSDS || p_ajuste->inf_adic.p == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DSDS");
    return false;
  }
  const ADIC_SDS* a = p_ajuste->inf_adic.p_adic_SDs;
  // These limits keep the last record inside the buffer and stop a long OR list from running into
  // the AND count.
  if (!CuentaEnRango(a->num_SDs_fis, MAX_REGS_SDS, "num_SDs_fis <= 256") ||
      !CuentaEnRango(a->num_SDs_B_OR, MAX_REFS_LISTA, "num_SDs_B_OR <= 32") ||
      !CuentaEnRango(a->num_SDs_B_AND, MAX_REFS_LISTA, "num_SDs_B_AND <= 32")) {
    return false;
  }
  return ConvierteSalidasCom(p_datos, buffer, p_ajuste, tamanio, direccion,
                             {a->num_SDs_fis, a->num_SDs_B_OR, a->num_SDs_B_AND, false});
}

// Same path as ConvierteSdsCom with es_led set: the fourth field is one byte, and unused
// references keep their flag.
bool ConvierteLedsCom(SALIDA_LOGICA* p_datos, uint8_t* buffer, const NODO_AJUSTE* p_ajuste, int32_t tamanio,
                      int direccion) {
  if (p_ajuste == nullptr || p_ajuste->tipo_aj != DLEDS || p_ajuste->inf_adic.p == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DLEDS");
    return false;
  }
  const ADIC_LEDS* a = p_ajuste->inf_adic.p_adic_LEDs;
  if (!CuentaEnRango(a->num_LEDs_fis, MAX_REGS_LEDS, "num_LEDs_fis <= 128") ||
      !CuentaEnRango(a->num_LEDs_B_OR, MAX_REFS_LISTA, "num_LEDs_B_OR <= 32") ||
      !CuentaEnRango(a->num_LEDs_B_AND, MAX_REFS_LISTA, "num_LEDs_B_AND <= 32")) {
    return false;
  }
  return ConvierteSalidasCom(p_datos, buffer, p_ajuste, tamanio, direccion,
                             {a->num_LEDs_fis, a->num_LEDs_B_OR, a->num_LEDs_B_AND, true});
}

// p_adic_SdsLeds has to be the setting's own record: the size check uses the counts found through
// p_ajuste, while the loops use those of this record.
bool ConvierteSdsLedsCom(ADIC_SDSLEDS* p_adic_SdsLeds, uint8_t* buffer, const NODO_AJUSTE* p_ajuste,
                         int32_t tamanio, int direccion, int32_t loc_rem) {
  if (p_ajuste == nullptr || p_ajuste->tipo_aj != DSDSLEDS) {
    ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DSDSLEDS");
    return false;
  }
  if (direccion != DATOS_A_BUFFER && direccion != BUFFER_A_DATOS) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  // The size is checked before converting: a buffer that is not exactly the
  // setting's is neither read nor written.
  if (!TamanioValido(p_ajuste, tamanio) || (direccion == BUFFER_A_DATOS && !CopiaValida(loc_rem))) return false;
  ASERCION_TEXTO(p_adic_SdsLeds != nullptr && buffer != nullptr, "p_adic_SdsLeds != NULL && buffer != NULL");
  if (p_adic_SdsLeds == nullptr || buffer == nullptr) return false;
  ADIC_SDSLEDS* a = p_adic_SdsLeds;
  const bool al_buffer = direccion == DATOS_A_BUFFER;
  DATOS_SDS* sds = al_buffer || loc_rem == LOCAL ? a->p_datos_sds_PC : a->p_datos_sds_Rele;
  DATOS_LEDS* leds = al_buffer || loc_rem == LOCAL ? a->p_datos_leds_PC : a->p_datos_leds_Rele;
  // A null array is acceptable when its count is 0, because its loop then does not run.
  if ((a->num_Sds_fis > 0 && sds == nullptr) || (a->num_Leds_fis > 0 && leds == nullptr)) {
    ASERCION_TEXTO(false, "p_datos_sds != NULL && p_datos_leds != NULL");
    return false;
  }
  // The pointer runs on through both loops, so LEDs follow the last output directly: after 16
  // outputs, LED 0 starts at byte 320.
  uint8_t* p = buffer;
  for (int32_t i = 0; i < a->num_Sds_fis; ++i, p += kTamRegSalida) {
    DATOS_SDS& s = sds[i];
    if (al_buffer) {
      for (int k = 0; k < 16; ++k) p[k] = RefAByte(s.entradas[k]);
      Escribe16(p + 16, static_cast<uint16_t>(s.or_and));
      Escribe16(p + 18, static_cast<uint16_t>(s.tiempo));
    } else {
      for (int k = 0; k < 16; ++k) ByteARef(p[k], &s.entradas[k]);
      s.or_and = Lee16(p + 16);
      s.tiempo = Lee16(p + 18);
    }
  }
  for (int32_t i = 0; i < a->num_Leds_fis; ++i, p += kTamRegLed) {
    DATOS_LEDS& l = leds[i];
    if (al_buffer) {
      for (int k = 0; k < 9; ++k) p[k] = RefAByte(l.entradas[k]);
      // Just the exact value 1 sets a bit: or_and and memorizado both at 1 give 0xC0, while a 2 in
      // either is sent as 0.
      p[9] = static_cast<uint8_t>((l.or_and == 1 ? 0x40 : 0) | (l.memorizado == 1 ? 0x80 : 0));
      Escribe16(p + 10, static_cast<uint16_t>(l.tiempo));
    } else {
      for (int k = 0; k < 9; ++k) ByteARef(p[k], &l.entradas[k]);
      l.or_and = (p[9] & 0x40) != 0 ? 1 : 0;
      // Only the flag's low byte is the device's.
      const uint32_t memo = (static_cast<uint32_t>(l.memorizado) & ~0xFFu) | ((p[9] & 0x80) != 0 ? 1u : 0u);
      // A stored 0x0301 becomes 0x0300 when bit 7 is clear.
      l.memorizado = static_cast<int32_t>(memo);
      l.tiempo = Lee16(p + 10);
    }
  }
  ASERCION_TEXTO(p - buffer == tamanio, "(p_byte - p_byte_inic) *sizeof (BYTE) == (size_t)tamanio");
  return true;
}

// As with DSDSLEDS, the record passed has to be the setting's own. Input 2 starts at byte 36 and
// its or_and word is at byte 52.
bool ConvierteEds8KveCom(ADIC_EDS8KVE* p_adic_Eds8Kve, uint8_t* buffer, const NODO_AJUSTE* p_ajuste,
                         int32_t tamanio, int direccion, int32_t loc_rem) {
  if (direccion != DATOS_A_BUFFER && direccion != BUFFER_A_DATOS) return false;
  if (p_ajuste == nullptr || p_ajuste->tipo_aj != DEDS8KVE) {
    ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DEDS8KVE");
    return false;
  }
  if (!TamanioValido(p_ajuste, tamanio) || (direccion == BUFFER_A_DATOS && !CopiaValida(loc_rem))) return false;
  ASERCION_TEXTO(p_adic_Eds8Kve != nullptr && buffer != nullptr, "p_adic_Eds8Kve != NULL && buffer != NULL");
  if (p_adic_Eds8Kve == nullptr || buffer == nullptr) return false;
  ADIC_EDS8KVE* a = p_adic_Eds8Kve;
  const bool al_buffer = direccion == DATOS_A_BUFFER;
  DATOS_ED8KVE_FIS* eds = al_buffer || loc_rem == LOCAL ? a->p_datos_eds8kve_PC : a->p_datos_eds8kve_Rele;
  if (a->num_Eds8Kve_fis > 0 && eds == nullptr) {
    ASERCION_TEXTO(false, "p_datos_eds8kve != NULL");
    return false;
  }
  uint8_t* p = buffer;
  for (int32_t i = 0; i < a->num_Eds8Kve_fis; ++i, p += 2 * kPalabrasEd8Kve) {
    DATOS_ED8KVE_FIS& e = eds[i];
    if (al_buffer) {
      for (int k = 0; k < 8; ++k) Escribe16(p + 2 * k, RefAPalabra(e.entradas[k]));
      Escribe16(p + 16, static_cast<uint16_t>(e.or_and));
    } else {
      for (int k = 0; k < 8; ++k) PalabraARef(Lee16(p + 2 * k), &e.entradas[k]);
      e.or_and = Lee16(p + 16);
    }
  }
  ASERCION_TEXTO(p - buffer == tamanio, "(p_word - p_word_inic) *sizeof (WORD) == (size_t)tamanio");
  return true;
}
