/*
 * Picks from a list of records those a request asks for, by the low three bits of tipo_peticion; a
 * kind outside the four handled yields an empty list. Faults are sorted first, and every kind of
 * request is served from that order. Historical records and events share one template that leaves
 * the input order alone and finds the first or last in a single scan with ComparaCamposFecha.
 */
#include "files/seleccion_registros.h"

#include <algorithm>
#include <cstdint>

std::vector<FALTA_REG> SeleccionaFaltas(std::vector<FALTA_REG> faltas, const PETICION_REGISTROS& peticion) {
  // Stable, so faults with equal start times keep their incoming order, which decides what front()
  // and back() return below.
  std::stable_sort(faltas.begin(), faltas.end(), [](const FALTA_REG& a, const FALTA_REG& b) {
    return ComparaFechasRegistro(a.fecha_inicio, b.fecha_inicio, 1) < 0;
  });
  std::vector<FALTA_REG> elegidas;
  switch (peticion.tipo_peticion & 0x7) {
    case PET_TODOS:
      return faltas;
    case PET_PRIMERO:
      if (!faltas.empty()) elegidas.push_back(faltas.front());
      break;
    case PET_ULTIMO:
      if (!faltas.empty()) elegidas.push_back(faltas.back());
      break;
    case PET_ENTRE_FECHAS:
      // The order comes from fecha_inicio but the range is tested on fecha_disparo, so the matches
      // need not be in trip order.
      for (const FALTA_REG& f : faltas)
        if (ComparaFechasRegistro(peticion.fecha_inicial, f.fecha_disparo, 1) <= 0 &&
            ComparaFechasRegistro(f.fecha_disparo, peticion.fecha_final, 1) <= 0)
          elegidas.push_back(f);
      break;
    default:
      break;
  }
  return elegidas;
}

int ComparaCamposFecha(const FECHA_HORA_REG& a, const FECHA_HORA_REG& b) {
  // Taken as unsigned, a negative year or millisecond count ranks above all non-negative ones: -1
  // becomes 4294967295.
  const uint32_t ca[] = {static_cast<uint32_t>(a.anio), a.mes, a.dia, a.hora, a.minuto, a.segundo,
                         static_cast<uint32_t>(a.milisegundos)};
  const uint32_t cb[] = {static_cast<uint32_t>(b.anio), b.mes, b.dia, b.hora, b.minuto, b.segundo,
                         static_cast<uint32_t>(b.milisegundos)};
  for (std::size_t i = 0; i < std::size(ca); ++i)
    if (ca[i] != cb[i]) return ca[i] < cb[i] ? -1 : 1;
  return 0;
}

namespace {

// Records in document order, each dated in its field fecha.
template <class R>
std::vector<R> SeleccionaEnOrden(const std::vector<R>& registros, const PETICION_REGISTROS& peticion) {
  const int tipo = peticion.tipo_peticion & 0x7;
  if (tipo == PET_TODOS) return registros;
  std::vector<R> elegidos;
  if (tipo == PET_PRIMERO || tipo == PET_ULTIMO) {
    if (registros.empty()) return elegidos;
    const R* candidato = &registros.front();
    for (const R& r : registros) {
      const int c = ComparaCamposFecha(r.fecha, candidato->fecha);
      // Accepting equality moves the choice to the later record: for dates 5, 3, 3 PET_PRIMERO
      // ends on the second 3.
      if (tipo == PET_PRIMERO ? c <= 0 : c >= 0) candidato = &r;
    }
    elegidos.push_back(*candidato);
  } else if (tipo == PET_ENTRE_FECHAS) {
    // The upper end is excluded, unlike for faults, so two ranges that share a boundary never both
    // take a record dated on it.
    for (const R& r : registros)
      if (ComparaCamposFecha(peticion.fecha_inicial, r.fecha) <= 0 && ComparaCamposFecha(r.fecha, peticion.fecha_final) < 0)
        elegidos.push_back(r);
  }
  return elegidos;
}

}  // namespace

std::vector<HISTORICO_REG> SeleccionaHistoricos(const std::vector<HISTORICO_REG>& historicos,
                                                const PETICION_REGISTROS& peticion) {
  return SeleccionaEnOrden(historicos, peticion);
}

std::vector<SUCESO_REG> SeleccionaSucesos(const std::vector<SUCESO_REG>& sucesos, const PETICION_REGISTROS& peticion) {
  return SeleccionaEnOrden(sucesos, peticion);
}
