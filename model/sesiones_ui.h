#pragma once
// The user interface's side of the open sessions: one SESION_EXT per session
// of the session manager, holding the device models built for it. Creating
// and removing one is announced to the registered window (the main frame)
// with WM_SESION_CREADA and WM_SESION_ELIMINADA, the SESION_EXT as wParam and
// 0 as lParam, sent synchronously on the user-interface thread. Also the
// start-up and shut-down calls of the session side, and the questions the
// main window asks about the open sessions.
//
// The session manager lives above the model: it gives the members this side
// calls (FijaGestorSesiones) at start-up. Until then there is no session list.

#include <cstdint>
#include <vector>

#include "comms/sesiones.h"
#include "model/sesion_ext.h"
#include "core/mensajes_ventana.h"
#include "platform/message_bus.h"

struct LOGICAL_DEVICE;
struct SINOPTICO;
struct TABLA_DT;

// What this side needs of the session manager. An empty member is left out
// (no list, no session, nothing closed or freed).
struct GESTOR_SESIONES {
  // The global list of sessions: its creation, its container's release, the
  // list itself (null when there is none) and its count.
  void (*CreaListaSesiones)() = nullptr;
  void (*LiberaListaSesiones)() = nullptr;
  LISTA_SESIONES* (*ListaSesiones)() = nullptr;
  int32_t (*NumeroSesiones)() = nullptr;
  // Closes a session's line and devices, takes it off the list and frees it;
  // the reason is the first device's communication state.
  void (*CloseSes)(SESION_INT* ses, int32_t motivo) = nullptr;
  // The device model a device entry's protocol object holds, or null.
  LOGICAL_DEVICE* (*LDdeEquipo)(const PAR_EQ* equipo) = nullptr;
  // Release of the device tables whose records the profile side defines.
  void (*LiberaSinoptico)(SINOPTICO* p) = nullptr;
  void (*LiberaDatosTabulados)(TABLA_DT* p, int32_t num) = nullptr;
  // The start-up scans of profiles, configurations, CPT files and user
  // curves.
  void (*InicPerfiles)() = nullptr;
  void (*InicConfiguraciones)() = nullptr;
  void (*InicCPTs)() = nullptr;
  void (*InicCurvasUsuario)() = nullptr;
};
// Installs the members given; an empty record takes them all away again.
void FijaGestorSesiones(const GESTOR_SESIONES& gestor);
const GESTOR_SESIONES& GestorSesiones();

// The window that learns of sessions created and removed; a null window
// leaves the one registered.
void RegistraVentanaNotificaciones(platform::WindowHandle ventana);
platform::WindowHandle VentanaNotificaciones();

// Creates the user interface's session for a session of the manager, builds
// its devices (AnadeLDsSesion with modo) and announces it; the window's
// answer, 0 without a window. The openers pass "***" and 0 for simulated and
// emulated sessions. When memory runs out nothing is built or announced: 0.
platform::LResult CreaSesion(SESION_INT* ses, const char* nombre, int32_t modo);
// A session with its manager's record and an empty device list, no device
// built; null (reported) when memory runs out.
SESION_EXT* NuevaSesionExt(SESION_INT* ses);
// Closes the session in the manager with its first device's communication
// state as the reason (the manager frees the SESION_INT), announces the
// removal, then frees every device model, the list and the session. A
// session without devices is reported and closed as for any reason but
// COMMS_CONGELADA.
void EliminaSesion(SESION_EXT* p_ses);

// Frees one device model in the order the session's removal fixes (its
// trees, tables, texts and lists); what that order does not name goes with
// the record itself (LiberaLD). Also a model whose build was cut short.
void LiberaEquipoLD(LOGICAL_DEVICE* p_LD);

// Start-up of the session side (once, before any session opens): the
// session list, then the scans. Shut-down: the list's container (its
// sessions are closed by then) and the registered configurations.
void InicializaGestorExterno();
void LiberaSesionesInternas();

int32_t DameNumSesiones();
// Tells the user when no session is open.
void AvisaSiNoHaySesiones();
int32_t CuentaSesionesEmulacion();
bool ExisteSesionNoEmulada();

// Appends to the list, sessions in their order and each session's devices in
// theirs, every device model that the predicate accepts. A device entry
// whose protocol object holds no model yet is passed over.
using PredicadoLD = bool (*)(LOGICAL_DEVICE* p_LD);
void RecorreLDsSesiones(std::vector<LOGICAL_DEVICE*>* lista, PredicadoLD predicado);
// The session of the first device of the first live session on the serial
// port "COM<puerto>"; null when none.
SESION_EXT* ObtenSesionDePuerto(int puerto);
