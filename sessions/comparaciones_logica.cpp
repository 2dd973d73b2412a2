#include "sessions/comparaciones_logica.h"

#include <cstddef>

namespace {

template <std::size_t N>
bool DifierenEntradas(const uint32_t (&a)[N], const uint32_t (&b)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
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

bool MenorClaveDatoTabulado(const CLAVE_DATO_TABULADO& a, const CLAVE_DATO_TABULADO& b) {
  if (a.palabra != b.palabra) return a.palabra < b.palabra;
  for (std::size_t i = 0; i < sizeof a.octetos; ++i) {
    if (a.octetos[i] != b.octetos[i]) return a.octetos[i] < b.octetos[i];
  }
  return false;
}
