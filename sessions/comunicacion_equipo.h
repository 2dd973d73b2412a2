#pragma once
// Whether a device of a live or simulated session can be reached now, and
// how each answer or failure moves its communication state (status_comms).
// A change is told to the window registered for session notices, so that
// the session tree repaints the device before the operation goes on.
// User-interface thread only. Emulated devices never reach here (reported).

#include <cstddef>
#include <string>

#include "core/mensajes_ventana.h"
#include "platform/message_bus.h"

struct LOGICAL_DEVICE;

// Communication events (1 and 2 are those of the protocol error texts).
constexpr int EVENTO_COMMS_PUERTO_USB_PERDIDO = 4;

// True when the device can be talked to now. A failed device is reopened
// and identified again when reconectar allows it; a suspended one never is.
// So is, with reconectar, a communicating one whose last read the user
// cancelled (NotaLecturaCancelada): the device may still hold that read's
// answer, and the next read says the same whichever way the last one
// ended. That road waits on the device under the cancel dialog, whose
// "Cancelar" ends it (false, the state untouched). On false, mensaje (tam
// bytes) holds the text to show; with reconectar false on a failed device
// it is left as it was.
bool PosibleComunicar(LOGICAL_DEVICE* p_LD, char* mensaje, std::size_t tam, bool reconectar);

// The user cancelled a read of the device: its state does not move (the
// device did not fail), and the next PosibleComunicar reaches it as a
// failed device's, polling for what it may still owe, resetting its link
// and identifying it.
void NotaLecturaCancelada(LOGICAL_DEVICE* p_LD);

// Applies a communication event (1 answer, 2 failure, 4 USB port lost).
// A failure of a communicating device closes its line (not a modem's call)
// and drops its cached password; con_mensaje then lets it show
// TextoEquipoPerdido(), after the tree has been told.
void CambiaEstadoComunicacion(LOGICAL_DEVICE* p_LD, int evento, bool con_mensaje);

// Why the protocol's last error (ERR_NOCONEXION) lost the device, translated:
// "El equipo se reinició" for a device that restarted, "El equipo no
// responde" otherwise.
std::string TextoEquipoPerdido();

// Gives the device's entry a new, empty password cache: the next login asks
// the user again.
void NuevaClaveVaciaEquipo(LOGICAL_DEVICE* p_LD);

// Makes the protocol error texts move the state through the member above;
// the program's start-up calls it.
void InstalaComunicacionEquipo();
