#pragma once
// The synchrophasor magnitudes of a device, in data-frame order (the
// phasors, "FREQ", "DFREQ", the analog values), with the samples every data
// frame appends to them. The configuration request builds the list; the
// device record holds it (ESTADO_SF::p_sf).

#include <cstdint>
#include <vector>

struct ESTADO_SF;
struct MAGNITUD_SF;

enum TIPO_MAGNITUD_SF : int32_t {
  M_FREQ = 0,
  M_DFREQ = 1,
  M_FASOR = 2,
  M_ANALOGICA = 3,
};

struct CLAVE_MAGNITUD_SF {
  char nombre[32];
  int32_t t_m_SF;
  union {
    struct {
      uint32_t PHUNIT;  // bit 24: a current
      float modulo_max;
    } i_a_f;
    struct {
      float valor_max;
      float valor_min;  // below 0.5 while unset (frequency)
    } i_a_fr;
    uint32_t ANUNIT;
  } i_a_m_SF;
};

struct MUESTRA_SF {
  MAGNITUD_SF* p_m_sf;
  uint32_t SOC;
  uint32_t FRACSEC;
  float valor;
  float angulo;  // radians, 0 to 2 pi (phasors)
};

struct MAGNITUD_SF {
  CLAVE_MAGNITUD_SF c_m;
  std::vector<MUESTRA_SF>* p_muestras;
  ESTADO_SF* p_sf_LD;
};

// A new magnitude of that kind and name with no samples, appended to the
// device's list (created when missing).
MAGNITUD_SF* AnadeMagnitudSF(ESTADO_SF* sf, int32_t tipo, const char* nombre);
// Frees every magnitude with its samples, and the list.
void LiberaMagnitudesSF(ESTADO_SF* sf);
