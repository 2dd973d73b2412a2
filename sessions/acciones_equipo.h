#pragma once
// Actions of a device (echo bits, counter resets, the active table, the
// clock, logic commands) and the remote orders on its oscillography
// records: what is sent, how the device's answer word reaches the user, and
// the echoes read back after a done action. User-interface thread only.

#include <cstdint>
#include <vector>

#include "model/oscilos.h"

struct NODO_ACCION;
struct LOGICAL_DEVICE;
struct SESION_EXT;


// The 16-bit result word of an action: 0 done, 1 communication failure, any
// other value a refusal with the order's result octet (CIN) low and the
// answer's cause of transmission (COT) high.
struct RES_ACCION {
  uint16_t Global = 0;
  uint8_t errCIN() const { return static_cast<uint8_t>(Global & 0xFFu); }
  uint8_t errCOT() const { return static_cast<uint8_t>(Global >> 8); }
};

// Sends the action and tells the user the outcome; on success the echoes are
// read again and that read is the result. A logic command without a chosen
// option is refused here, nothing sent.
bool EjecutaAccion(NODO_ACCION* p_acc, LOGICAL_DEVICE* p_LD, SESION_EXT* ses);

// The boxes of a refused action (neither 0 nor 1): one by its CIN, then one
// by its COT. Always false.
bool MuestraRechazoAccion(RES_ACCION res);

// Deletes (operacion 0) or prints (1) the selected records in the device.
constexpr int ORDEN_OSCILOS_BORRAR = 0;
constexpr int ORDEN_OSCILOS_IMPRIMIR = 1;
bool OrdenOscilosRemotos(const std::vector<INFO_OSC>& seleccion, int operacion, LOGICAL_DEVICE* p_LD);
