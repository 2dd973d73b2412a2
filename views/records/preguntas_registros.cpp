#include "views/records/preguntas_registros.h"

#include "core/avisos.h"
#include "platform/ui_host.h"

namespace {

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
  int32_t respuesta = *estado;
  if (f(padre, titulo, &respuesta) != IDOK) return false;
  ASERCION_TEXTO(respuesta == REG_SELECCION || respuesta == REG_TODOS,
                 "estado == REG_SELECCION || estado == REG_TODOS");
  *estado = respuesta;
  return true;
}
