#pragma once
// The event record of the protocol layer into the event list record of the
// record views.

#include "model/registros.h"
#include "model/suceso_p30.h"

// Copies the record: its time into the list date form (bad-format flag set
// when it is not a calendar date), convertido, posic_ac_des, num_suc and its
// magnitudes. The list record holds 16 magnitudes: the first 16 are copied
// at most and n_mags counts those copied (a negative count gives none). The
// list record starts neither selected nor saved.
void ConvierteRegistroSucesoProc(SUCESO_REG* destino, const REGSUCESOS& origen);
