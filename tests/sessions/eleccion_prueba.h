#pragma once
// The references of a device whose header is "PDVF*000" with identifier
// "PDVF1000", as the simulator hands them to the configuration choice.

#include "sessions/equipos_simulados.h"

namespace prueba {

inline ELECCION_CONFIGURACION EleccionPDVF(TIPO_SESION tipo = SES_SIMULACION, bool ofrece = false) {
  ELECCION_CONFIGURACION e;
  e.nombre = "001.PDVF1000";
  e.ofrece_fendral = ofrece;
  e.tipo = tipo;
  e.nombre_sin_asteriscos = "PDVF000";
  e.nombre_asteriscos_x = "PDVFx000";
  e.ident_cabecera = "IDCAB";
  e.identificador = "PDVF1000";
  return e;
}

}  // namespace prueba
