#pragma once
// The settings the companion CID tool hands over when it starts the program
// with its full parameter set.

#include "model/logical_device.h"

// True while the companion tool's full parameter set is in force.
bool HerramientaCIDActiva();

// Sets the device's leidos_ajustes_cid from HerramientaCIDActiva. The
// reading of the tool's settings file into the PC values comes with the
// settings exchange with that tool; until then nothing is read.
void LeeAjustesDesdeCSVdeCID(LOGICAL_DEVICE* p_LD);

// Writes the device's settings into the companion tool's outgoing file after
// a settings export; diagnostico is the export's diagnostic chord.
void EscribeCSVparaCID(LOGICAL_DEVICE* p_LD, const char* path, bool diagnostico);
