/*
 * Finds out which records a session would lose on closing and puts the question to the user. A
 * device is reduced to three counts, one per kind of record, and both the yes/no checks and the
 * dialog's entries come from those counts, so they agree on what is unsaved. The session is read
 * and not changed.
 */
#include "sessions/registros_sin_salvar.h"

#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/registros.h"
#include "model/sesion_ext.h"

namespace {

template <class Registro>
int CuentaSinSalvar(bool recoge, const std::vector<Registro*>* lista) {
  // A kind the device does not collect counts as 0 even if its list still has entries.
  if (!recoge || lista == nullptr) return 0;
  int n = 0;
  for (const Registro* r : *lista) {
    if (r != nullptr && r->guardado == 0) ++n;
  }
  return n;
}

}  // namespace

platform::UnsavedRecordsDevice RegistrosSinSalvarLD(const LOGICAL_DEVICE* p_LD) {
  platform::UnsavedRecordsDevice d;
  if (p_LD == nullptr) return d;
  d.name = p_LD->nombre;
  d.events = CuentaSinSalvar(p_LD->recoge_sucesos, p_LD->p_sucesos);
  d.historicals = CuentaSinSalvar(p_LD->recoge_historicos, p_LD->p_historicos);
  d.faults = CuentaSinSalvar(p_LD->recoge_faltas, p_LD->p_faltas);
  return d;
}

bool HayRegistrosSinSalvarLD(const LOGICAL_DEVICE* p_LD) {
  const platform::UnsavedRecordsDevice d = RegistrosSinSalvarLD(p_LD);
  return d.events > 0 || d.historicals > 0 || d.faults > 0;
}

bool HayRegistrosSinSalvar(const SESION_EXT* p_ses) {
  if (p_ses == nullptr || p_ses->p_lds == nullptr) return false;
  for (const LOGICAL_DEVICE* p_LD : *p_ses->p_lds) {
    if (HayRegistrosSinSalvarLD(p_LD)) return true;
  }
  return false;
}

int PreguntaRegistrosSinSalvar(const SESION_EXT* p_ses, const std::string& mensaje) {
  platform::UnsavedRecordsRequest peticion;
  if (p_ses != nullptr) {
    peticion.session_name = p_ses->nombre_ses;
    if (p_ses->p_lds != nullptr) {
      for (const LOGICAL_DEVICE* p_LD : *p_ses->p_lds) {
        // Devices with nothing unsaved get no entry. A null session still opens the dialog, with
        // just the message.
        if (HayRegistrosSinSalvarLD(p_LD)) peticion.devices.push_back(RegistrosSinSalvarLD(p_LD));
      }
    }
  }
  peticion.message = Traduce(mensaje.c_str());
  return platform::CurrentUiHost().AskUnsavedRecords(peticion);
}
