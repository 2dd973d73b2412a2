/*
 * Start-up wiring: one function calls the install routine of each session layer, among them the
 * session list and the fileSet reader.
 */
#include "sessions/gestor_interno.h"

#include "protocol/Procome30.h"
#include "sessions/ajustes_oscilo_puq.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/fileset_cid.h"
#include "sessions/lista_sesiones.h"
#include "sessions/preguntas_dispositivo.h"

void InicGestorInterno() {
  InstalaConexionP30();
  InstalaPreguntasGestor();
  InstalaGestorSesiones();
  InstalaComunicacionEquipo();
  InstalaAjustesOsciloPUQ();
  InstalaLectorFileSetCID();
}
