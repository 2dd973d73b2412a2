#pragma once
// The session manager's list of open sessions (created once at start-up,
// sessions appended when they open and taken off when they close), the
// creation of simulated and emulated sessions and the closing of any session.
// User-interface thread only.

#include <cstddef>
#include <cstdint>

#include "comms/instalacion_sbs.h"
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

// True for a session reference that is not none.
bool EsSesionValida(const SESION_INT* ses);

// Copies the text into a field of tam bytes, cut where it does not fit at
// the end of a whole character (texts are UTF-8 in memory), and terminated.
void CopiaTextoSesion(char* destino, std::size_t tam, const char* texto);
// The session's name from a text that may be longer than `nombre`.
void PonNombreSesion(SESION_INT* ses, const char* texto);

// Builds the session's `descripcion`: its name and, by kind, "SIMULA", or
// for a live session the protocol and its channel's settings (translated
// labels; a code outside its table shows "<<???>>").
void DescripcionSesion(SESION_INT* ses);

// A session of kind SES_SIMULACION or SES_EMULACION with an entry per
// address whose model index is not -1 (the models and configuration the
// command line names, when it names a model), named "Simulación" or "Emulación"
// (translated) and appended to the list; none when no address opened.
SESION_INT* CreaSesionSimulada(const int32_t indices[kNumDireccionesSimuladas], TIPO_SESION tipo);
// A session from an installation: named by its substation text, of the
// kind its protocol says (0 a stored simulation, 1 a live line), with a
// copy of its line closed and set to the threads mode `hilos`; the devices
// of the addresses below num_dirs whose bit is set in mascara_dirs (bit n of
// byte n / 8). Appended to the list; none, the list unchanged, when no
// device opened or the kind is another.
SESION_INT* CreaSesionDesdeDefinicion(const INSTALACION_SBS& sbs, int num_dirs, const uint8_t* mascara_dirs,
                                      uint8_t hilos);
// Closes the session: a live one's line unless the reason (its first
// device's communication state) is COMMS_CONGELADA, whose port is gone; then
// its devices. Takes it off the list and frees it.
void CloseSes(SESION_INT* ses, int32_t motivo);

// True when a device whose link failed answers again as the same device
// with the same configuration; a simulated one answers true about half of
// the time. On entry a texto of "no_sacar_cartel" keeps the identifier
// request off the status line; on false texto gets the reason when there is
// one (tam bytes, cut and terminated), and `debida`, when given, whether the
// device was not asked because it still owes an earlier answer (its link is
// not lost: the next question polls for that answer again).
bool GetDevicePosibleComunicar(LOGICAL_DEVICE* p_LD, char* texto, std::size_t tam, bool* debida = nullptr);

// The device-model predicate that accepts every device.
bool CualquierLD(LOGICAL_DEVICE* p_LD);

// Gives the user interface's session side (model/sesiones_ui.h) the members
// it calls; the program's start-up calls it.
void InstalaGestorSesiones();
