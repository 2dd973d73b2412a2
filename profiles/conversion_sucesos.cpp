/*
 * Copies one protocol event into a list record that is reset first, so no magnitude of an earlier
 * event remains.
 */
#include "profiles/conversion_sucesos.h"

#include <algorithm>

#include "core/orden_bytes.h"

void ConvierteRegistroSucesoProc(SUCESO_REG* destino, const REGSUCESOS& origen) {
  if (destino == nullptr) return;
  *destino = SUCESO_REG{};
  FechaAFechaRegistro(&destino->fecha, origen.fecha);
  destino->convertido = origen.convertido;
  destino->posic_ac_des = origen.posic_ac_des;
  destino->num_suc = origen.num_suc;
  // Bounded before the loop indexes the arrays: 20 gives 16, -3 gives 0.
  const int n = std::clamp(origen.n_mags, 0, MAX_MAGS_SUCESO);
  destino->n_mags = n;
  for (int k = 0; k < n; ++k) {
    destino->mags[k].num_mag = origen.mags[k].num_mag;
    destino->mags[k].valor = Lee32(origen.mags[k].valor);
  }
}
