/*
 * Holds one shared pair of function pointers and routes the lists' questions through it. A null
 * pointer and any answer but IDOK both come back as false, so callers have a single "do nothing"
 * case. RegistraDialogosRegistros installs the modal dialogs as the pair.
 */
#include "views/records/preguntas_registros.h"

#include "widgets/nodos_arbol.h"
#include "core/avisos.h"
#include "model/logical_device.h"
#include "platform/ui_host.h"

namespace {

// Built on first use with both pointers null, so asking before any registration is valid and
// counts as cancelled.
PREGUNTAS_REGISTROS& Preguntas() {
  static PREGUNTAS_REGISTROS preguntas;
  return preguntas;
}

}  // namespace

void FijaPreguntasRegistros(const PREGUNTAS_REGISTROS& preguntas) { Preguntas() = preguntas; }

const PREGUNTAS_REGISTROS& PreguntasRegistros() { return Preguntas(); }

bool PreguntaPeticionRegistros(QWidget* padre, const char* titulo, const LOGICAL_DEVICE* p_LD, int32_t clase,
                               PETICION_REGISTROS* peticion) {
  const auto f = Preguntas().PideRegistros;
  return f != nullptr && f(padre, titulo, p_LD, clase, peticion) == IDOK;
}

bool PreguntaSeleccionRegistros(QWidget* padre, const char* titulo, int32_t* estado) {
  const auto f = Preguntas().SeleccionRegistros;
  if (f == nullptr) return false;
  // The callback works on a copy, so the caller's value survives a cancel even if the callback
  // wrote to it.
  int32_t respuesta = *estado;
  if (f(padre, titulo, &respuesta) != IDOK) return false;
  ASERCION_TEXTO(respuesta == REG_SELECCION || respuesta == REG_TODOS,
                 "estado == REG_SELECCION || estado == REG_TODOS");
  *estado = respuesta;
  return true;
}

void RegistraDialogosRegistros() {
  PREGUNTAS_REGISTROS p;
  p.PideRegistros = [](QWidget* padre, const char* titulo, const LOGICAL_DEVICE* p_LD, int32_t clase,
                       PETICION_REGISTROS* peticion) {
    // Every option starts off and stays off without a device or for a kind the switch does not
    // list.
    bool opciones[kNumOpcionesPeticion] = {};
    const bool* del_equipo = nullptr;
    if (p_LD != nullptr) {
      switch (clase) {
        case ITEM_SUCESOS: del_equipo = p_LD->orden_campos_sucs; break;
        case ITEM_FALTAS: del_equipo = p_LD->orden_campos_faltas; break;
        case ITEM_HISTORICOS: del_equipo = p_LD->orden_campos_historicos; break;
        default: break;
      }
    }
    if (del_equipo != nullptr) {
      // Reads kNumOpcionesPeticion flags, so each of the device's arrays must hold at least that
      // many.
      for (int i = 0; i < kNumOpcionesPeticion; ++i) opciones[i] = del_equipo[i];
    }
    // The dialog fills a local request, copied out on IDOK alone.
    PETICION_REGISTROS pedida{};
    CPedirRegsDialog dialogo(padre, titulo, opciones, &pedida);
    const int r = dialogo.DoModal();
    if (r == IDOK) *peticion = pedida;
    return r;
  };
  p.SeleccionRegistros = [](QWidget* padre, const char* titulo, int32_t* estado) {
    CSelecRegsDialog dialogo(padre, titulo, estado);
    return dialogo.DoModal();
  };
  FijaPreguntasRegistros(p);
}
