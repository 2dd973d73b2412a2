#pragma once
// Modem calls over a serial line. Dialling is not available yet: a modem
// line reports that it cannot open.

#include "comms/DatosCom.h"

// Dials the channel's number; on success the call's data line is in
// `hndl_port`. False when no call was made.
bool MarcaModem(DatosCom* datos, bool silencioso);
// Hangs up the call of the channel, if any.
void CuelgaModem(DatosCom* datos);
