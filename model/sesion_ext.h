#pragma once
// What the user interface keeps of an open session: its texts, the session
// manager's record and the device models built for it. A device model reaches
// its own entry in the session (model code, configuration) through it.

#include <cstdint>
#include <vector>

#include "comms/sesiones.h"

struct LOGICAL_DEVICE;

struct SESION_EXT {
  char nombre_ses[128];
  char descripcion_ses[1024];
  char nombre_creacion[260];                // "***" when opened without a name
  SESION_INT* p_ses_int;                    // owned by the session manager
  std::vector<LOGICAL_DEVICE*>* p_lds;      // owned, in device order
};

// The device's entry in its session, found by the device key; null when the
// device has no session or the session no such entry.
PAR_EQ* DameEquipoSesionLD(const LOGICAL_DEVICE* p_LD);
// The kind of the device's session; -1 when the device has no session.
int32_t DameTipoSesionLD(const LOGICAL_DEVICE* p_LD);
