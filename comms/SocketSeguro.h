#pragma once
// TLS over a connected socket. Not available yet: a TLS line reports that it
// cannot open.

#include "comms/DatosCom.h"

// Runs the TLS handshake on the channel's connected socket; true when the
// secure session is up.
bool SocketSeguro(DatosCom* datos);
