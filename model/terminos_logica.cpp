/*
 * Turns the logic settings into blocks of readable terms for printing, and counts the filled slots
 * of their records. BloquesLogicaPC works on the setting's own PC data; BloquesLogicaCom first
 * decodes device bytes into private copies of the records. Both then hand the record to the same
 * builder for its type, so the two sources give the same layout. The builders ask the counting
 * functions which records hold terms and skip the empty ones. Those counts also guard the data: a
 * count above 0 proves that the array exists and the index is in range.
 */
#include "model/terminos_logica.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/logica_com.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/textos_valor.h"
#include "model/tipos.h"

namespace {

// Only the low 16 bits decide. 0x00010007 is signal 7 negated and counts; 0x00010000 has the
// negated flag but no signal, so it is empty.
int32_t Llenos(const uint32_t* terminos, int32_t n) {
  int32_t llenos = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (ValorTermino(terminos[k]) != 0) ++llenos;
  }
  return llenos;
}

// Lets a caller pass null for a count it does not want.
void Pon(int32_t* destino, int32_t valor) {
  if (destino != nullptr) *destino = valor;
}

}  // namespace

int32_t CuentaFisicasDeLogica(const ADIC_EDS* p_adic_EDs, int32_t num_ED_fis) {
  // Number 0 is refused because ED_fis_PC = 0 marks a logical input assigned nowhere; otherwise
  // the unassigned ones would be counted as a physical input's.
  if (p_adic_EDs == nullptr || p_adic_EDs->p_elem_log == nullptr || num_ED_fis < 1 ||
      num_ED_fis > p_adic_EDs->num_EDs_fis) {
    return 0;
  }
  int32_t n = 0;
  for (int32_t i = 0; i < p_adic_EDs->num_EDs_log_real; ++i) {
    if (p_adic_EDs->p_elem_log[i].ED_fis_PC == num_ED_fis) ++n;
  }
  return n;
}

void CuentaTerminosEds8Kve(const ADIC_EDS8KVE* p_adic_Eds8Kve, int32_t ind, int32_t* num_or, int32_t* num_and) {
  // Both counts are cleared before the checks, so the early return leaves 0 and not the caller's
  // old values.
  Pon(num_or, 0);
  Pon(num_and, 0);
  if (p_adic_Eds8Kve == nullptr || p_adic_Eds8Kve->p_datos_eds8kve_PC == nullptr || ind < 0 ||
      ind >= p_adic_Eds8Kve->num_Eds8Kve_fis) {
    return;
  }
  const DATOS_ED8KVE_FIS& e = p_adic_Eds8Kve->p_datos_eds8kve_PC[ind];
  Pon(num_or, Llenos(e.entradas, TERMINOS_OR_EDS8KVE));
  // The OR and AND terms share one array, the OR slots first: here 0 to 3 are OR and 4 to 7 are
  // AND.
  Pon(num_and, Llenos(e.entradas + TERMINOS_OR_EDS8KVE, TERMINOS_AND_EDS8KVE));
}

void CuentaTerminosLed(const ADIC_SDSLEDS* p_adic_SdsLeds, int32_t ind, int32_t* num_or, int32_t* num_and) {
  Pon(num_or, 0);
  Pon(num_and, 0);
  if (p_adic_SdsLeds == nullptr || p_adic_SdsLeds->p_datos_leds_PC == nullptr || ind < 0 ||
      ind >= p_adic_SdsLeds->num_Leds_fis) {
    return;
  }
  const DATOS_LEDS& l = p_adic_SdsLeds->p_datos_leds_PC[ind];
  Pon(num_or, Llenos(l.entradas, TERMINOS_OR_LED));
  // With eight OR slots, the single AND slot of a LED is entradas[8].
  Pon(num_and, Llenos(l.entradas + TERMINOS_OR_LED, TERMINOS_AND_LED));
}

void CuentaTerminosSalida(const ADIC_SDSLEDS* p_adic_SdsLeds, int32_t ind, int32_t* num_or, int32_t* num_and) {
  Pon(num_or, 0);
  Pon(num_and, 0);
  if (p_adic_SdsLeds == nullptr || p_adic_SdsLeds->p_datos_sds_PC == nullptr || ind < 0 ||
      ind >= p_adic_SdsLeds->num_Sds_fis) {
    return;
  }
  const DATOS_SDS& s = p_adic_SdsLeds->p_datos_sds_PC[ind];
  Pon(num_or, Llenos(s.entradas, TERMINOS_OR_SALIDA));
  // The AND slots of an output are entradas[8] to entradas[15].
  Pon(num_and, Llenos(s.entradas + TERMINOS_OR_SALIDA, TERMINOS_AND_SALIDA));
}

// ---- the terms as a printout shows them --------------------------------------------

namespace {

constexpr const char* kAjusteGoose = "IAJSUCGOOSE";

// Two digits are the minimum width, not a limit: value 7 starts with "07-" and value 123 with
// "123-".
std::string TextoTermino(uint32_t termino, const OPCION_ENUM* ops, int32_t num_ops) {
  std::string texto;
  DameTextoOpcion(texto, ops, num_ops, ValorTermino(termino));
  return Formato("%02d-%s", ValorTermino(termino), texto.c_str());
}

// The filled slots, in order.
std::vector<TERMINO_LOGICA> Terminos(const uint32_t* terminos, int32_t n, const OPCION_ENUM* ops, int32_t num_ops) {
  std::vector<TERMINO_LOGICA> t;
  for (int32_t k = 0; k < n; ++k) {
    if (ValorTermino(terminos[k]) == 0) continue;
    t.push_back({TerminoNegado(terminos[k]), TextoTermino(terminos[k], ops, num_ops)});
  }
  return t;
}

// The entradas array must hold n_or + n_and slots, OR first. Any or_and other than 0 makes the
// joining gate an AND.
BLOQUE_LOGICA Ecuacion(int clase, std::string etiqueta, const uint32_t* entradas, int32_t n_or, int32_t n_and, int32_t or_and,
                       std::string detras, const OPCION_ENUM* ops, int32_t num_ops) {
  BLOQUE_LOGICA b;
  b.clase = clase;
  b.etiqueta = std::move(etiqueta);
  b.terminos_or = Terminos(entradas, n_or, ops, num_ops);
  b.terminos_and = Terminos(entradas + n_or, n_and, ops, num_ops);
  b.ecuacion = true;
  b.es_and = or_and != 0;
  b.detras = std::move(detras);
  return b;
}

void BloquesEds(const LOGICAL_DEVICE* p_LD, const NODO_AJUSTE* p_ajuste, const ADIC_EDS* r,
                std::vector<BLOQUE_LOGICA>* bloques) {
  if (r == nullptr) return;
  ASERCION_TEXTO(r->num_EDs_fis != 0, "num_ED_fis != 0");
  ASERCION_TEXTO(r->num_EDs_log_real != 0, "num_elems != 0");
  const bool goose = std::strcmp(p_ajuste->acro_aju, kAjusteGoose) == 0;
  // Both words are kept as strings of their own, because a translated text lasts only until the
  // next call of Traduce.
  const std::string palabra = goose ? "GOOSE" : Traduce("Tarjeta");
  const std::string segunda = goose ? "" : Traduce("Entrada");
  for (int32_t n = 1; n <= r->num_EDs_fis; ++n) {
    if (CuentaFisicasDeLogica(r, n) <= 0) continue;
    // Without a table of physical inputs, input n is taken as card 0, entry n - 1. Both fields
    // count from 0 and are printed plus 1, so input 3 is then labelled with 3.
    const ED_FIS fisica = r->p_ED_FIS != nullptr ? r->p_ED_FIS[n - 1] : ED_FIS{0, n - 1};
    BLOQUE_LOGICA b;
    // Only this device type has the card, or the GOOSE word, in its labels; the others show the
    // entry alone. The block keeps the default class and ecuacion false, as it has no AND terms or
    // gate.
    if (p_LD != nullptr && p_LD->tipo_equipo == TIPO_XUM) {
      b.etiqueta = goose ? Formato("%s %d ", palabra.c_str(), fisica.entrada + 1)
                         : Formato("%s %d - %s %d", palabra.c_str(), fisica.tarjeta + 1, segunda.c_str(),
                                   fisica.entrada + 1);
    } else {
      b.etiqueta = Formato("%s %d", segunda.c_str(), fisica.entrada + 1);
    }
    for (int32_t i = 0; r->p_elem_log != nullptr && i < r->num_EDs_log_real; ++i) {
      const ELEM_LOG_ED& e = r->p_elem_log[i];
      // Each logical input stores a single physical input, so it appears in at most one block.
      if (e.ED_fis_PC == n) b.terminos_or.push_back({e.neg_PC, Formato("%02d-%s", e.num_ED_log, e.texto)});
    }
    bloques->push_back(std::move(b));
  }
}

void BloquesSdsLeds(const LOGICAL_DEVICE* p_LD, const ADIC_SDSLEDS* r, std::vector<BLOQUE_LOGICA>* bloques) {
  if (r == nullptr) return;
  const int32_t tipo_equipo = p_LD != nullptr ? p_LD->tipo_equipo : 0;
  for (int32_t i = 0; i < r->num_Sds_fis; ++i) {
    int32_t num_or = 0;
    int32_t num_and = 0;
    CuentaTerminosSalida(r, i, &num_or, &num_and);
    if (num_or == 0 && num_and == 0) continue;
    // Reading the array without a null check relies on the counts above: they stay 0 when the
    // array is null.
    const DATOS_SDS& d = r->p_datos_sds_PC[i];
    std::string tiempo;
    if (tipo_equipo == TIPO_KVE || tipo_equipo == TIPO_XUM) {
      // The time is held in tenths of a second: 15 prints as "1.5". The two device types differ
      // only in the word before it.
      tiempo = Formato("%s: %d.%d", Traduce(tipo_equipo == TIPO_KVE ? "T. habilitación(s)" : "Pulso(s)"),
                       d.tiempo / 10, d.tiempo % 10);
    } else {
      // Another device type has no wording for the time: it is reported and tiempo stays empty, so
      // the block shows nothing after its gate.
      AsercionFallida(__FILE__, __LINE__, Formato("tipo_equipo=%d", static_cast<int>(tipo_equipo)).c_str());
    }
    // The output's printed number comes from the setting's table, not from its position. An index
    // from MAX_ELEMS_LOGICA on is not looked up there and is printed as it is.
    const int32_t numero = i < MAX_ELEMS_LOGICA ? r->nums_Sds_fis[i] : i;
    bloques->push_back(Ecuacion(BLOQUE_SALIDA, Formato("%s %d", Traduce("Salida física"), numero), d.entradas, TERMINOS_OR_SALIDA,
                                TERMINOS_AND_SALIDA, d.or_and, tiempo, r->sds_elems_log, r->num_sds_elems_log));
  }
  for (int32_t i = 0; i < r->num_Leds_fis; ++i) {
    int32_t num_or = 0;
    int32_t num_and = 0;
    CuentaTerminosLed(r, i, &num_or, &num_and);
    if (num_or == 0 && num_and == 0) continue;
    ASERCION_TEXTO(num_or <= 8 && num_and <= 1, "num_or <= 8 && num_and <= 1");
    const DATOS_LEDS& d = r->p_datos_leds_PC[i];
    // Only the flag's low byte is the device's.
    const bool memorizado = (d.memorizado & 0xFF) != 0;
    // Each translated text is copied before the next translation reuses its room.
    const std::string memo = Traduce("Memorizado");
    // "Sí" and "No" are words of the data dictionary.
    const std::string si_no = TraduceDato(memorizado ? "Sí" : "No");
    std::string detras = Formato("%s: %s", memo.c_str(), si_no.c_str());
    // Only this device type adds a blink time, also in tenths: 5 prints as "0.5", while 0 prints
    // the word for "No" and not "0.0".
    if (tipo_equipo == TIPO_KVE) {
      detras += Formato(" , %s: ", Traduce("T. intermitencia(s)"));
      detras += d.tiempo != 0 ? Formato("%d.%d", d.tiempo / 10, d.tiempo % 10) : std::string(TraduceDato("No"));
    }
    // LEDs have no number table here; they are numbered from 1 by position.
    bloques->push_back(Ecuacion(BLOQUE_LED, Formato("%s %d", Traduce("Led"), i + 1), d.entradas, TERMINOS_OR_LED,
                                TERMINOS_AND_LED, d.or_and, detras, r->leds_elems_log, r->num_leds_elems_log));
  }
}

void BloquesEds8Kve(const ADIC_EDS8KVE* r, std::vector<BLOQUE_LOGICA>* bloques) {
  if (r == nullptr) return;
  for (int32_t i = 0; i < r->num_Eds8Kve_fis; ++i) {
    int32_t num_or = 0;
    int32_t num_and = 0;
    CuentaTerminosEds8Kve(r, i, &num_or, &num_and);
    if (num_or == 0 && num_and == 0) continue;
    // Same rule as for the outputs: the table's number below MAX_ELEMS_LOGICA, else the bare
    // index.
    const int32_t numero = i < MAX_ELEMS_LOGICA ? r->nums_Eds8Kve_fis[i] : i;
    const DATOS_ED8KVE_FIS& d = r->p_datos_eds8kve_PC[i];
    bloques->push_back(Ecuacion(BLOQUE_ENTRADA_LOGICA, Formato("%s %d", Traduce("Entrada lógica"), numero), d.entradas,
                                TERMINOS_OR_EDS8KVE, TERMINOS_AND_EDS8KVE, d.or_and, "", r->eds8kve_elems_log,
                                r->num_elems_log));
  }
}

}  // namespace

std::vector<BLOQUE_LOGICA> BloquesLogicaPC(const LOGICAL_DEVICE* p_LD, const NODO_AJUSTE* p_ajuste) {
  std::vector<BLOQUE_LOGICA> bloques;
  if (p_ajuste == nullptr) return bloques;
  // The type decides which inf_adic pointer is read, so each case must use the one of its own
  // type. A null record is handled by the builders and gives no blocks.
  switch (p_ajuste->tipo_aj) {
    case DEDS:
      BloquesEds(p_LD, p_ajuste, p_ajuste->inf_adic.p_adic_EDs, &bloques);
      break;
    case DSDSLEDS:
      BloquesSdsLeds(p_LD, p_ajuste->inf_adic.p_adic_SdsLeds, &bloques);
      break;
    case DEDS8KVE:
      BloquesEds8Kve(p_ajuste->inf_adic.p_adic_Eds8Kve, &bloques);
      break;
    default:
      break;
  }
  return bloques;
}

bool BloquesLogicaCom(const LOGICAL_DEVICE* p_LD, const NODO_AJUSTE* p_ajuste, const uint8_t* bytes,
                      int32_t tamanio, std::vector<BLOQUE_LOGICA>* bloques) {
  // Cleared first, and filled only after a conversion has succeeded, so the list is empty whenever
  // the result is false.
  bloques->clear();
  if (p_ajuste == nullptr || bytes == nullptr || p_ajuste->inf_adic.p == nullptr) return false;
  // The exact size is required before anything is decoded; a shorter or longer value is refused
  // whole, not read in part.
  if (tamanio <= 0 || tamanio != Dame_tam_dato_COM_Logica(p_ajuste)) return false;
  // The converters decode into a copy of the setting's records of our own:
  // its texts and counts are the setting's, its PC data the value's.
  std::vector<uint8_t> buffer(bytes, bytes + tamanio);
  switch (p_ajuste->tipo_aj) {
    case DEDS: {
      // The copy is shallow: its pointers still lead to the setting's own data. The array the
      // converter writes to must therefore be replaced by a local one before the call, or the
      // setting itself would change.
      ADIC_EDS copia = *p_ajuste->inf_adic.p_adic_EDs;
      std::vector<ELEM_LOG_ED> elems;
      if (copia.p_elem_log != nullptr && copia.num_EDs_log_real > 0) {
        elems.assign(copia.p_elem_log, copia.p_elem_log + copia.num_EDs_log_real);
      }
      // A logical input without a place in the value is assigned nowhere.
      for (ELEM_LOG_ED& e : elems) {
        e.ED_fis_PC = 0;
        e.neg_PC = false;
      }
      copia.p_elem_log = elems.empty() ? nullptr : elems.data();
      // Keeps the count in step with the local array: a setting with a null p_elem_log gets 0
      // here, whatever its own count said.
      copia.num_EDs_log_real = static_cast<int32_t>(elems.size());
      if (!ConvierteEdsCom(&copia, buffer.data(), p_ajuste, tamanio, BUFFER_A_DATOS, LOCAL)) return false;
      BloquesEds(p_LD, p_ajuste, &copia, bloques);
      return true;
    }
    case DSDSLEDS: {
      ADIC_SDSLEDS copia = *p_ajuste->inf_adic.p_adic_SdsLeds;
      // A negative count is raised to 0, since converted to size_t it would ask for an enormous
      // array. The vectors must outlive the call of BloquesSdsLeds, which reads them through the
      // copy.
      std::vector<DATOS_SDS> sds(static_cast<std::size_t>(std::max<int32_t>(copia.num_Sds_fis, 0)));
      std::vector<DATOS_LEDS> leds(static_cast<std::size_t>(std::max<int32_t>(copia.num_Leds_fis, 0)));
      copia.p_datos_sds_PC = sds.data();
      copia.p_datos_leds_PC = leds.data();
      if (!ConvierteSdsLedsCom(&copia, buffer.data(), p_ajuste, tamanio, BUFFER_A_DATOS, LOCAL)) return false;
      BloquesSdsLeds(p_LD, &copia, bloques);
      return true;
    }
    case DEDS8KVE: {
      ADIC_EDS8KVE copia = *p_ajuste->inf_adic.p_adic_Eds8Kve;
      std::vector<DATOS_ED8KVE_FIS> eds(static_cast<std::size_t>(std::max<int32_t>(copia.num_Eds8Kve_fis, 0)));
      // The local array replaces the setting's PC data in the copy only; the signal texts used for
      // the blocks are still the setting's.
      copia.p_datos_eds8kve_PC = eds.data();
      if (!ConvierteEds8KveCom(&copia, buffer.data(), p_ajuste, tamanio, BUFFER_A_DATOS, LOCAL)) return false;
      BloquesEds8Kve(&copia, bloques);
      return true;
    }
    default:
      return false;
  }
}
