#pragma once
// The session manager's list of open sessions (created once at start-up,
// sessions appended when they open and taken off when they close), the
// creation of simulated and emulated sessions and the closing of any session.
// User-interface thread only.

#include <cstdint>

#include "comms/sesiones.h"
#include "sessions/equipos_simulados.h"

struct LOGICAL_DEVICE;

// The list; null before CreaListaSesiones.
LISTA_SESIONES* ListaSesiones();
// Creates the empty list; one that exists is kept.
void CreaListaSesiones();
// Frees the list's container; its sessions are closed by then.
void LiberaListaSesiones();
// 0 when there is no list.
int32_t NumeroSesiones();

// A session of kind SES_SIMULACION or SES_EMULACION with an entry per
// address whose model index is not -1, named "Simulación" or "Emulación"
// (translated) and appended to the list; none when no address opened.
SESION_INT* CreaSesionSimulada(const int32_t indices[kNumDireccionesSimuladas], TIPO_SESION tipo);
// Closes the session: a live one's line unless the reason (its first
// device's communication state) is COMMS_CONGELADA, whose port is gone; then
// its devices. Takes it off the list and frees it.
void CloseSes(SESION_INT* ses, int32_t motivo);

// The device-model predicate that accepts every device.
bool CualquierLD(LOGICAL_DEVICE* p_LD);

// Gives the user interface's session side (model/sesiones_ui.h) the members
// it calls; the program's start-up calls it.
void InstalaGestorSesiones();
