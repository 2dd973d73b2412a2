/*
 * Follows a device to its session and on to the manager's record, giving null or -1 as soon as a
 * link of that chain is absent.
 */
#include "model/sesion_ext.h"

#include "model/logical_device.h"

PAR_EQ* DameEquipoSesionLD(const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_ses == nullptr || p_LD->p_ses->p_ses_int == nullptr) return nullptr;
  return BuscaEquipoSesion(p_LD->clave_LD, p_LD->p_ses->p_ses_int->p_equipos);
}

int32_t DameTipoSesionLD(const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_ses == nullptr || p_LD->p_ses->p_ses_int == nullptr) return -1;
  return p_LD->p_ses->p_ses_int->tipo;
}
