#include "model/unidades.h"

#include <cmath>
#include <cstring>

#include "core/avisos.h"
#include "model/rasgos_arbol.h"

std::vector<tramo_unidad> BuscaTramosUnidad(const char* nombre, const LISTA_UNIDADES* lista) {
  std::vector<tramo_unidad> tramos;
  if (nombre == nullptr || lista == nullptr || lista->p_unidades == nullptr) return tramos;
  for (int32_t u = 0; u < lista->num_unidades; ++u) {
    const UNIDAD_TRAMOS& unidad = lista->p_unidades[u];
    const int32_t n = unidad.num_tramos < MAX_TRAMOS_UNIDAD ? unidad.num_tramos : MAX_TRAMOS_UNIDAD;
    for (int32_t t = 0; t < n; ++t) {
      if (!IgualCampo(unidad.tramos[t].nombre, nombre)) continue;
      tramos.assign(unidad.tramos + t, unidad.tramos + n);
      return tramos;
    }
  }
  return tramos;
}

void EligeTramoUnidad(const std::vector<tramo_unidad>& tramos, double valor, tramo_unidad* elegido, double* escala) {
  if (escala != nullptr) *escala = 1.0;
  if (tramos.empty()) {
    ASERCION_TEXTO(false, "p_tramo_unidad->size() > 0");
    return;
  }
  const double f0 = tramos.front().factor;
  const double v = std::fabs(valor);
  std::size_t i = 0;
  // A first factor of 0 cannot scale anything: the first range stays.
  if (v >= 1.0 && tramos.size() > 1 && f0 != 0.0 && std::isfinite(f0)) {
    while (i + 1 < tramos.size() && v / (tramos[i + 1].factor / f0) >= 1.0) ++i;
    if (escala != nullptr) *escala = tramos[i].factor / f0;
  }
  if (elegido != nullptr) *elegido = tramos[i];
}
