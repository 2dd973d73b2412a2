/*
 * Compares two copies of a logic block field by field, and orders tabulated-data keys.
 * BloqueDifiere first makes sure that both copies hold the block, then passes the device's and the
 * PC's entries to the comparison for their layout. The block comparisons share one masked slot
 * test; the key order stands apart from them.
 */
#include "sessions/comparaciones_logica.h"

#include <cstddef>

#include "model/tipos.h"

namespace {

template <std::size_t N>
bool DifierenEntradas(const uint32_t (&a)[N], const uint32_t (&b)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    // With the mask, 0x20005 equals 0x00005, while 0x10005 (the same signal, negated) differs.
    if ((a[i] & MASCARA_ENTRADA_LOGICA) != (b[i] & MASCARA_ENTRADA_LOGICA)) return true;
  }
  return false;
}

}  // namespace

bool DifiereBloqueEntradas(const DATOS_ED8KVE_FIS& a, const DATOS_ED8KVE_FIS& b) {
  return DifierenEntradas(a.entradas, b.entradas) || a.or_and != b.or_and;
}

bool DifiereBloqueLed(const DATOS_LEDS& a, const DATOS_LEDS& b) {
  return DifierenEntradas(a.entradas, b.entradas) || a.or_and != b.or_and || a.memorizado != b.memorizado ||
         a.tiempo != b.tiempo;
}

bool DifiereBloqueSalida(const DATOS_SDS& a, const DATOS_SDS& b) {
  return DifierenEntradas(a.entradas, b.entradas) || a.or_and != b.or_and || a.tiempo != b.tiempo;
}

// Equal keys give false both ways, as a sort needs.
bool MenorClaveDatoTabulado(const CLAVE_DATO_TABULADO& a, const CLAVE_DATO_TABULADO& b) {
  if (a.palabra != b.palabra) return a.palabra < b.palabra;
  for (std::size_t i = 0; i < sizeof a.octetos; ++i) {
    if (a.octetos[i] != b.octetos[i]) return a.octetos[i] < b.octetos[i];
  }
  return false;
}

bool BloqueDifiere(NODO_AJUSTE* p_ajuste, ClaseBloque clase, int32_t ind) {
  if (!HayValorBloques(p_ajuste, REMOTO) || !HayValorBloques(p_ajuste, LOCAL)) return false;
  BLOQUE_LOGICO rele;
  BLOQUE_LOGICO pc;
  // The copies filled here are not read again: only the results count, stopping before ind indexes
  // the arrays below.
  if (!DameBloque(p_ajuste, REMOTO, clase, ind, &rele) || !DameBloque(p_ajuste, LOCAL, clase, ind, &pc)) return false;
  if (ADIC_SDSLEDS* r = p_ajuste->tipo_aj == DSDSLEDS ? p_ajuste->inf_adic.p_adic_SdsLeds : nullptr) {
    // For DSDSLEDS settings, a kind other than Salida is compared as a LED.
    if (clase == ClaseBloque::Salida) return DifiereBloqueSalida(r->p_datos_sds_Rele[ind], r->p_datos_sds_PC[ind]);
    return DifiereBloqueLed(r->p_datos_leds_Rele[ind], r->p_datos_leds_PC[ind]);
  }
  ADIC_EDS8KVE* k = p_ajuste->inf_adic.p_adic_Eds8Kve;
  return DifiereBloqueEntradas(k->p_datos_eds8kve_Rele[ind], k->p_datos_eds8kve_PC[ind]);
}
