#pragma once
// Walk over every setting below a settings group, in tree order.

#include "core/avisos.h"
#include "model/nodos.h"
#include "model/tipos.h"

template <class F>
void RecorreAjustes(GRUPO_AJUSTES* p_grp, F&& f) {
  if (p_grp == nullptr) return;
  for (int32_t i = 0; i < p_grp->num_elems_agr_aju; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_AJUSTE) {
      f(static_cast<NODO_AJUSTE*>(h.p));
    } else if (h.tipo == D_GRUPO_AJUSTES) {
      RecorreAjustes(static_cast<GRUPO_AJUSTES*>(h.p), f);
    } else {
      SWITCH_FALLIDO();
    }
  }
}
