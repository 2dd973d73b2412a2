#include "model/sincrofasores.h"

#include <cstdio>

#include "model/logical_device.h"

MAGNITUD_SF* AnadeMagnitudSF(ESTADO_SF* sf, int32_t tipo, const char* nombre) {
  if (sf == nullptr) return nullptr;
  if (sf->p_sf == nullptr) sf->p_sf = new std::vector<MAGNITUD_SF*>();
  auto* m = new MAGNITUD_SF{};
  std::snprintf(m->c_m.nombre, sizeof m->c_m.nombre, "%s", nombre != nullptr ? nombre : "");
  m->c_m.t_m_SF = tipo;
  m->p_muestras = new std::vector<MUESTRA_SF>();
  m->p_sf_LD = sf;
  sf->p_sf->push_back(m);
  return m;
}

void LiberaMagnitudesSF(ESTADO_SF* sf) {
  if (sf == nullptr || sf->p_sf == nullptr) return;
  for (MAGNITUD_SF* m : *sf->p_sf) {
    delete m->p_muestras;
    delete m;
  }
  delete sf->p_sf;
  sf->p_sf = nullptr;
}
