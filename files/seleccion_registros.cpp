#include "files/seleccion_registros.h"

#include <algorithm>
#include <cstdint>

std::vector<FALTA_REG> SeleccionaFaltas(std::vector<FALTA_REG> faltas, const PETICION_REGISTROS& peticion) {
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
  const uint32_t ca[] = {static_cast<uint32_t>(a.anio), a.mes, a.dia, a.hora, a.minuto, a.segundo,
                         static_cast<uint32_t>(a.milisegundos)};
  const uint32_t cb[] = {static_cast<uint32_t>(b.anio), b.mes, b.dia, b.hora, b.minuto, b.segundo,
                         static_cast<uint32_t>(b.milisegundos)};
  for (std::size_t i = 0; i < std::size(ca); ++i)
    if (ca[i] != cb[i]) return ca[i] < cb[i] ? -1 : 1;
  return 0;
}

std::vector<HISTORICO_REG> SeleccionaHistoricos(const std::vector<HISTORICO_REG>& historicos,
                                                const PETICION_REGISTROS& peticion) {
  const int tipo = peticion.tipo_peticion & 0x7;
  if (tipo == PET_TODOS) return historicos;
  std::vector<HISTORICO_REG> elegidos;
  if (tipo == PET_PRIMERO || tipo == PET_ULTIMO) {
    if (historicos.empty()) return elegidos;
    const HISTORICO_REG* candidato = &historicos.front();
    for (const HISTORICO_REG& h : historicos) {
      const int c = ComparaCamposFecha(h.fecha, candidato->fecha);
      if (tipo == PET_PRIMERO ? c <= 0 : c >= 0) candidato = &h;
    }
    elegidos.push_back(*candidato);
  } else if (tipo == PET_ENTRE_FECHAS) {
    for (const HISTORICO_REG& h : historicos)
      if (ComparaCamposFecha(peticion.fecha_inicial, h.fecha) <= 0 && ComparaCamposFecha(h.fecha, peticion.fecha_final) < 0)
        elegidos.push_back(h);
  }
  return elegidos;
}
