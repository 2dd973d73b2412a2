#pragma once
// The logic blocks of a device and its input/output configuration blocks:
// the flags the settings send shares with the logic transfer, and the byte
// program of the logic blocks (ASDUs 223 and 224) with its conversion to and
// from the cell arrays the settings views edit.

#include <cstddef>
#include <cstdint>

// Set by the logic transfer after a confirmed configuration change on a
// device that needs its display back at rest; the settings send clears it
// before it starts and reads it after.
uint8_t& aviso_display_reposo();
// Unattended running: the front-panel confirmation becomes a pause. Nothing
// in the protocol layer sets it.
uint8_t& modo_desatendido();
