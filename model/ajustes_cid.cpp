#include "model/ajustes_cid.h"

#include "core/TarsyFendral.h"

bool HerramientaCIDActiva() {
  const TarsyFendral* f = TarsyFendralPrograma();
  return f != nullptr && f->EsParametrosCompletos() != 0;
}

void LeeAjustesDesdeCSVdeCID(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return;
  p_LD->leidos_ajustes_cid = HerramientaCIDActiva();
}
