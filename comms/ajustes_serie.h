#pragma once
// The termios settings of a channel block's serial line.

#include <termios.h>

#include "comms/DatosCom.h"

// Sets over `t` (the port's current settings) raw bytes, the speed, data
// bits (4 is how seven are stored), parity and stop bits, with no flow
// control. False with errno EINVAL for a value the line cannot take.
// `velocidad_libre` tells that the speed has no termios constant and must be
// set apart.
bool AjustesSerie(const DatosCom* datos, termios* t, bool* velocidad_libre);

// Applies the block's settings to an open port: raw bytes, speed, data bits,
// parity and stop bits, DTR on and RTS off. False with errno set.
bool ConfiguraPuertoSerie(int fd, const DatosCom* datos);
