#pragma once
// The synchrophasor magnitudes of a device, in data-frame order (the
// phasors, "FREQ", "DFREQ", the analog values), with the samples every data
// frame appends to them. The configuration request builds the list; the
// device record holds it (ESTADO_SF::p_sf).

#include <cstdint>
#include <vector>

#include "core/traductor.h"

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

struct LOGICAL_DEVICE;
struct NODO_AJUSTE;

// The four phasor groups whose diagrams the synchrophasor list opens, with
// the channel names of their three positions. Groups 2 and 3 are currents.
struct GRUPO_FASORES_SF {
  int32_t indice;
  const char* titulo;
  const char* nombres[3];
};
inline constexpr GRUPO_FASORES_SF kGruposFasoresSF[4] = {
    {0, TEXTO_ENTORNO("Tensiones de Fase"), {"VA", "VB", "VC"}},
    {1, TEXTO_ENTORNO("Tensiones de Secuencia"), {"V1", "V2", "V0"}},
    {2, TEXTO_ENTORNO("Intensidades de Fase"), {"IA", "IB", "IC"}},
    {3, TEXTO_ENTORNO("Intensidades de Secuencia"), {"I1", "I2", "I0"}},
};
// PHUNIT bit of a current phasor.
constexpr uint32_t kPhunitIntensidad = 1u << 24;

// The group (0 to 3) and position (0 to 2) of a phasor name, stripped first;
// -1 in all three outputs when it names none.
void LeeNombreFasor(const char* nombre, int32_t* grupo, int32_t* posicion, int32_t* grupo_otra_vez);

// The table-less setting of that acronym and type in the device's settings
// tree; each fault (missing, not a setting, with tables, another type) is
// reported and gives null. texto_tipo is the report of the wrong type.
NODO_AJUSTE* BuscaAjusteSF(LOGICAL_DEVICE* p_LD, const char* acro, int32_t tipo, const char* texto_tipo);

// A simulated device's phasors from its settings: every group name whose
// "IAJSENVIOFASOR_<name>" has a PC value of true gives a phasor channel
// named by the profile's text of "IAJSNOMBREFASOR_<name>"; PHNMR = their number.
void LeeFasoresEnviados(LOGICAL_DEVICE* p_LD);
// A simulated device's analog channels: "IAJSMAGNITUDFASOR_000" to "_007"
// with a PC value other than 511 and a PC value of the matching
// "IAJSNOMBREMAGFASOR_" give a channel named by that setting's profile text;
// ANNMR = their number.
void LeeMagnitudesFasor(LOGICAL_DEVICE* p_LD);
