#pragma once
// The registry of the device profiles found on disk: key the profile
// identifier (masked), string the profile's path, name the profile's name,
// version the minimum program version, time the file's last write. It is
// the process-wide profile table of core/globales.h, empty until the
// start-up scan fills it.

#include "core/clave_cadena.h"

CClaveCadena& RegistroPerfilesProcome();
