/*
 * Reads and edits the logic blocks of DSDSLEDS and DEDS8KVE settings: outputs, LEDs and inputs. A
 * cursor kept in the setting's record names the current block, and DameBloque turns a class and an
 * index into a BLOQUE_LOGICO, a set of pointers into that record, so a write through it lands
 * directly in the setting. The editing functions work on the current block of the PC copy and
 * return false without a change when the PC holds no value or an argument does not fit. They do
 * not recount the difference, so ActualizaDiferenciaAjuste has to follow an edit.
 */
#include "model/edicion_bloques.h"

#include <algorithm>

#include "core/formato.h"
#include "model/logical_device.h"
#include "model/reglas_ajuste.h"
#include "model/terminos_logica.h"
#include "model/textos_valor.h"
#include "model/tipos.h"

namespace {

// The bit just above the 16-bit signal number: 0x10005 is signal 5 negated.
constexpr uint32_t kNegacion = 1u << 16;
// Times are in tenths, so 200 is shown as 20.0 and 50 as 5.0. The same limits build the list of
// choices and check the value written.
constexpr int32_t kMaxTiempoSalida = 200;
constexpr int32_t kMaxTiempoLed = 50;

// Null for another type and also for a missing record, so callers need a single test for both.
const ADIC_SDSLEDS* SdsLeds(const NODO_AJUSTE* a) {
  return a != nullptr && a->tipo_aj == DSDSLEDS ? a->inf_adic.p_adic_SdsLeds : nullptr;
}
ADIC_SDSLEDS* SdsLeds(NODO_AJUSTE* a) {
  return a != nullptr && a->tipo_aj == DSDSLEDS ? a->inf_adic.p_adic_SdsLeds : nullptr;
}
const ADIC_EDS8KVE* Eds8Kve(const NODO_AJUSTE* a) {
  return a != nullptr && a->tipo_aj == DEDS8KVE ? a->inf_adic.p_adic_Eds8Kve : nullptr;
}
ADIC_EDS8KVE* Eds8Kve(NODO_AJUSTE* a) {
  return a != nullptr && a->tipo_aj == DEDS8KVE ? a->inf_adic.p_adic_Eds8Kve : nullptr;
}

// The record list of the kind in the copy, null when it has none.
template <class T>
T* Registros(T* rele, T* pc, int32_t copia) {
  return copia == REMOTO ? rele : copia == LOCAL ? pc : nullptr;
}

// The PC block shown, when it can be edited.
bool BloqueEditable(NODO_AJUSTE* a, BLOQUE_LOGICO* b) {
  // Both tests are needed: the presence bit tells that the PC holds a value, and DameBloqueActual
  // fails when the list is missing or the cursor points to no block.
  return HayValorBloques(a, LOCAL) && DameBloqueActual(a, LOCAL, b);
}

// The list of a block: OR or AND.
uint32_t* Lista(const BLOQUE_LOGICO& b, bool en_and, int32_t* n) {
  *n = en_and ? b.num_and : b.num_or;
  return en_and ? b.terminos_and : b.terminos_or;
}

}  // namespace

bool EsAjusteBloques(const NODO_AJUSTE* p_ajuste) {
  return SdsLeds(p_ajuste) != nullptr || Eds8Kve(p_ajuste) != nullptr;
}

bool HayValorBloques(const NODO_AJUSTE* p_ajuste, int32_t copia) {
  // Also catches a null setting before its bits are read.
  if (!EsAjusteBloques(p_ajuste)) return false;
  const uint32_t bits = copia == REMOTO ? p_ajuste->bits_valor_rele : copia == LOCAL ? p_ajuste->bits_valor_PC : 0;
  // These records use slot 0 alone, so bit 0 speaks for the whole setting.
  return (bits & 1u) != 0;
}

// In a DSDSLEDS record a cur_tipo other than en_leds is taken as outputs.
ClaseBloque ClaseActual(const NODO_AJUSTE* p_ajuste) {
  if (Eds8Kve(p_ajuste) != nullptr) return ClaseBloque::Entrada;
  const ADIC_SDSLEDS* r = SdsLeds(p_ajuste);
  if (r == nullptr) return ClaseBloque::Ninguno;
  return r->cur_tipo == en_leds ? ClaseBloque::Led : ClaseBloque::Salida;
}

// A class that does not belong to the setting gives 0, which makes the index checks built on this
// count fail. A negative count also becomes 0.
int32_t NumBloques(const NODO_AJUSTE* p_ajuste, ClaseBloque clase) {
  int32_t n = 0;
  if (const ADIC_SDSLEDS* r = SdsLeds(p_ajuste)) {
    if (clase == ClaseBloque::Salida) n = r->num_Sds_fis;
    if (clase == ClaseBloque::Led) n = r->num_Leds_fis;
  } else if (const ADIC_EDS8KVE* k = Eds8Kve(p_ajuste); k != nullptr && clase == ClaseBloque::Entrada) {
    n = k->num_Eds8Kve_fis;
  }
  // The number tables hold at most 64.
  return std::clamp(n, 0, 64);
}

int32_t NumeroBloque(const NODO_AJUSTE* p_ajuste, ClaseBloque clase, int32_t ind) {
  // Passing this check proves that the setting has a record and that the class fits it, so the
  // pointer used in the last line cannot be null.
  if (ind < 0 || ind >= NumBloques(p_ajuste, clase)) return 0;
  if (const ADIC_SDSLEDS* r = SdsLeds(p_ajuste)) return clase == ClaseBloque::Led ? r->nums_Leds_fis[ind] : r->nums_Sds_fis[ind];
  return Eds8Kve(p_ajuste)->nums_Eds8Kve_fis[ind];
}

// A stored index out of range is reported as -1 and left as it is; CompruebaCursorBloques is what
// repairs it.
int32_t IndiceBloque(const NODO_AJUSTE* p_ajuste, ClaseBloque clase) {
  int32_t ind = -1;
  if (const ADIC_SDSLEDS* r = SdsLeds(p_ajuste)) {
    if (clase == ClaseBloque::Salida) ind = r->ind_sd_actual;
    if (clase == ClaseBloque::Led) ind = r->ind_led_actual;
  } else if (const ADIC_EDS8KVE* k = Eds8Kve(p_ajuste); k != nullptr && clase == ClaseBloque::Entrada) {
    ind = k->ind_entrada_actual;
  }
  return ind >= 0 && ind < NumBloques(p_ajuste, clase) ? ind : -1;
}

int32_t IndiceBloqueActual(const NODO_AJUSTE* p_ajuste) { return IndiceBloque(p_ajuste, ClaseActual(p_ajuste)); }

// An index out of range goes back to 0: with 8 outputs, 8 becomes 0 and 7 stays. With no blocks it
// rests at 0, and IndiceBloque still answers -1.
void CompruebaCursorBloques(NODO_AJUSTE* p_ajuste) {
  auto ajusta = [](int32_t* ind, int32_t n) {
    if (*ind < 0 || *ind >= n) *ind = 0;
  };
  if (ADIC_SDSLEDS* r = SdsLeds(p_ajuste)) {
    if (r->cur_tipo != en_sds && r->cur_tipo != en_leds) r->cur_tipo = en_sds;
    ajusta(&r->ind_sd_actual, NumBloques(p_ajuste, ClaseBloque::Salida));
    ajusta(&r->ind_led_actual, NumBloques(p_ajuste, ClaseBloque::Led));
  } else if (ADIC_EDS8KVE* k = Eds8Kve(p_ajuste)) {
    ajusta(&k->ind_entrada_actual, NumBloques(p_ajuste, ClaseBloque::Entrada));
  }
}

// For DSDSLEDS this also switches the current class, while the index of the other class is kept.
bool EligeBloque(NODO_AJUSTE* p_ajuste, ClaseBloque clase, int32_t ind) {
  if (ind < 0 || ind >= NumBloques(p_ajuste, clase)) return false;
  if (ADIC_SDSLEDS* r = SdsLeds(p_ajuste)) {
    if (clase == ClaseBloque::Led) {
      r->cur_tipo = en_leds;
      r->ind_led_actual = ind;
    } else {
      r->cur_tipo = en_sds;
      r->ind_sd_actual = ind;
    }
    return true;
  }
  Eds8Kve(p_ajuste)->ind_entrada_actual = ind;
  return true;
}

// Hands out pointers, not a copy, so the result must not outlive the record's lists.
bool DameBloque(NODO_AJUSTE* p_ajuste, int32_t copia, ClaseBloque clase, int32_t ind, BLOQUE_LOGICO* bloque) {
  if (bloque == nullptr) return false;
  *bloque = BLOQUE_LOGICO{};
  // The result has already been reset, so a failed call leaves no pointers from an earlier block.
  if (ind < 0 || ind >= NumBloques(p_ajuste, clase)) return false;
  if (ADIC_SDSLEDS* r = SdsLeds(p_ajuste)) {
    if (clase == ClaseBloque::Salida) {
      // OR and AND terms share one array, with the AND terms starting at TERMINOS_OR_SALIDA. The
      // null in last place marks that an output has no memorised flag.
      DATOS_SDS* d = Registros(r->p_datos_sds_Rele, r->p_datos_sds_PC, copia);
      if (d == nullptr) return false;
      d += ind;
      *bloque = BLOQUE_LOGICO{clase, d->entradas, TERMINOS_OR_SALIDA, d->entradas + TERMINOS_OR_SALIDA,
                              TERMINOS_AND_SALIDA, &d->or_and, &d->tiempo, nullptr};
      return true;
    }
    // Only the LED class gets here, since NumBloques gives 0 for the remaining class with this
    // record.
    DATOS_LEDS* d = Registros(r->p_datos_leds_Rele, r->p_datos_leds_PC, copia);
    if (d == nullptr) return false;
    d += ind;
    *bloque = BLOQUE_LOGICO{clase, d->entradas, TERMINOS_OR_LED, d->entradas + TERMINOS_OR_LED, TERMINOS_AND_LED,
                            &d->or_and, &d->tiempo, &d->memorizado};
    return true;
  }
  // Not null, because the index check passed. The two null pointers stored below are what make
  // PonTiempoBloque and PonMemorizadoBloque refuse an input.
  ADIC_EDS8KVE* k = Eds8Kve(p_ajuste);
  DATOS_ED8KVE_FIS* d = Registros(k->p_datos_eds8kve_Rele, k->p_datos_eds8kve_PC, copia);
  if (d == nullptr) return false;
  d += ind;
  *bloque = BLOQUE_LOGICO{clase, d->entradas, TERMINOS_OR_EDS8KVE, d->entradas + TERMINOS_OR_EDS8KVE,
                          TERMINOS_AND_EDS8KVE, &d->or_and, nullptr, nullptr};
  return true;
}

// With no current block the index is -1, which DameBloque refuses after resetting the result.
bool DameBloqueActual(NODO_AJUSTE* p_ajuste, int32_t copia, BLOQUE_LOGICO* bloque) {
  const ClaseBloque clase = ClaseActual(p_ajuste);
  return DameBloque(p_ajuste, copia, clase, IndiceBloque(p_ajuste, clase), bloque);
}

const OPCION_ENUM* OpcionesSenialActuales(const NODO_AJUSTE* p_ajuste, int32_t* num) {
  int32_t n = 0;
  const OPCION_ENUM* ops = nullptr;
  if (const ADIC_EDS8KVE* k = Eds8Kve(p_ajuste)) {
    n = k->num_elems_log;
    ops = k->eds8kve_elems_log;
  } else if (const ADIC_SDSLEDS* r = SdsLeds(p_ajuste)) {
    const bool leds = r->cur_tipo == en_leds;
    n = leds ? r->num_leds_elems_log : r->num_sds_elems_log;
    ops = leds ? r->leds_elems_log : r->sds_elems_log;
  }
  // A null list and a negative count both end as zero choices, so the count and the returned
  // pointer always agree.
  if (ops == nullptr || n < 0) n = 0;
  if (num != nullptr) *num = n;
  return n > 0 ? ops : nullptr;
}

std::string TextoSenialBloque(const NODO_AJUSTE* p_ajuste, int32_t senial) {
  int32_t n = 0;
  const OPCION_ENUM* ops = OpcionesSenialActuales(p_ajuste, &n);
  std::string texto;
  DameTextoOpcion(texto, ops, n, senial);
  // At least two digits: 7 gives "07-" and 123 gives "123-".
  std::string r = Formato("%02d-", senial);
  r += texto;
  return r;
}

// The position in the list equals the time: 201 choices for an output, 51 for a LED. A time of 15
// reads "1.5", and 0 reads "NO" for a LED but "0.0" for an output.
std::vector<OPCION_TIEMPO> OpcionesTiempoBloque(ClaseBloque clase) {
  std::vector<OPCION_TIEMPO> v;
  if (clase != ClaseBloque::Salida && clase != ClaseBloque::Led) return v;
  const int32_t maximo = clase == ClaseBloque::Salida ? kMaxTiempoSalida : kMaxTiempoLed;
  for (int32_t t = 0; t <= maximo; ++t) {
    v.push_back({t, clase == ClaseBloque::Led && t == 0 ? std::string("NO") : Formato("%d.%d", t / 10, t % 10)});
  }
  return v;
}

bool PonPuertaBloque(NODO_AJUSTE* p_ajuste, int32_t or_and) {
  BLOQUE_LOGICO b;
  if ((or_and != VAL_OR && or_and != VAL_AND) || !BloqueEditable(p_ajuste, &b)) return false;
  *b.or_and = or_and;
  return true;
}

bool PonTiempoBloque(NODO_AJUSTE* p_ajuste, int32_t tiempo) {
  BLOQUE_LOGICO b;
  if (!BloqueEditable(p_ajuste, &b) || b.tiempo == nullptr) return false;
  const int32_t maximo = b.clase == ClaseBloque::Salida ? kMaxTiempoSalida : kMaxTiempoLed;
  // Checked after the block is known because the limit depends on its class: 150 is accepted for
  // an output and refused for a LED.
  if (tiempo < 0 || tiempo > maximo) return false;
  *b.tiempo = tiempo;
  return true;
}

bool PonMemorizadoBloque(NODO_AJUSTE* p_ajuste, bool memorizado) {
  BLOQUE_LOGICO b;
  if (!BloqueEditable(p_ajuste, &b) || b.memorizado == nullptr) return false;
  *b.memorizado = memorizado ? 1 : 0;
  return true;
}

// A term in use is emptied whatever senial says; an empty one takes senial.
bool AlternaTerminoBloque(NODO_AJUSTE* p_ajuste, bool en_and, int32_t indice, int32_t senial) {
  BLOQUE_LOGICO b;
  if (!BloqueEditable(p_ajuste, &b)) return false;
  int32_t n = 0;
  uint32_t* terminos = Lista(b, en_and, &n);
  if (indice < 0 || indice >= n) return false;
  uint32_t& t = terminos[indice];
  if ((t & 0xFFFFu) != 0) {
    // Only the number goes; the negation stays. 0x10005 becomes 0x10000, and adding signal 7 later
    // gives 0x10007.
    t &= ~0xFFFFu;
    return true;
  }
  // Zero means an empty term, and a number above 0xFFFF would spill into the negation bit.
  if (senial <= 0 || senial > 0xFFFF) return false;
  t = (t & ~0xFFFFu) | static_cast<uint32_t>(senial);
  return true;
}

// Unlike AlternaTerminoBloque this overwrites, and senial 0 is allowed and empties the terms.
// Indices out of range are skipped; the result is false when none was written.
bool PonSenialTerminosBloque(NODO_AJUSTE* p_ajuste, bool en_and, const std::vector<int32_t>& indices,
                             int32_t senial) {
  BLOQUE_LOGICO b;
  if (senial < 0 || senial > 0xFFFF || !BloqueEditable(p_ajuste, &b)) return false;
  int32_t n = 0;
  uint32_t* terminos = Lista(b, en_and, &n);
  bool hecho = false;
  for (const int32_t i : indices) {
    if (i < 0 || i >= n) continue;
    terminos[i] = (terminos[i] & ~0xFFFFu) | static_cast<uint32_t>(senial);
    hecho = true;
  }
  return hecho;
}

bool InvierteNegacionBloque(NODO_AJUSTE* p_ajuste, bool en_and, int32_t pulsado,
                            const std::vector<int32_t>& seleccionados) {
  BLOQUE_LOGICO b;
  if (!BloqueEditable(p_ajuste, &b)) return false;
  int32_t n = 0;
  uint32_t* terminos = Lista(b, en_and, &n);
  if (pulsado < 0 || pulsado >= n) return false;
  // The new state is taken from the clicked term and given to the whole selection, rather than
  // flipping each term. Clicking 0x5 with 0x10007 also selected leaves both negated.
  const uint32_t negacion = (terminos[pulsado] & kNegacion) ^ kNegacion;
  terminos[pulsado] = (terminos[pulsado] & ~kNegacion) | negacion;
  // A clicked term outside the selection changes alone.
  if (std::find(seleccionados.begin(), seleccionados.end(), pulsado) == seleccionados.end()) return true;
  for (const int32_t i : seleccionados) {
    if (i >= 0 && i < n) terminos[i] = (terminos[i] & ~kNegacion) | negacion;
  }
  return true;
}

// Puts the terms of both copies in the same order, since the difference check compares them by
// position. True means the pass ran, not that a term moved.
bool OrdenaTerminosSdsLeds(NODO_AJUSTE* p_ajuste) {
  ADIC_SDSLEDS* r = SdsLeds(p_ajuste);
  if (r == nullptr || p_ajuste->p_LD == nullptr) return false;
  const int32_t tipo = p_ajuste->p_LD->tipo_equipo;
  if (tipo != TIPO_XUM && tipo != TIPO_SEF) return false;
  for (const int32_t copia : {REMOTO, LOCAL}) {
    if (!HayValorBloques(p_ajuste, copia)) continue;
    for (const ClaseBloque clase : {ClaseBloque::Salida, ClaseBloque::Led}) {
      for (int32_t i = 0; i < NumBloques(p_ajuste, clase); ++i) {
        BLOQUE_LOGICO b;
        if (!DameBloque(p_ajuste, copia, clase, i, &b)) continue;
        // The two lists are sorted apart so that no term crosses from OR to AND.
        OrdenaEnteros(b.num_or, b.terminos_or);
        OrdenaEnteros(b.num_and, b.terminos_and);
      }
    }
  }
  return true;
}
