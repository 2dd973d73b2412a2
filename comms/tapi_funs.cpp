#include "comms/tapi_funs.h"

#include "core/TraceMaker.h"

bool MarcaModem(DatosCom* /*datos*/, bool /*silencioso*/) {
  TrazaPrintf("MarcaModem(): llamadas por módem no disponibles");
  return false;
}

void CuelgaModem(DatosCom* datos) {
  if (datos != nullptr) datos->h_llamada = 0;
}
