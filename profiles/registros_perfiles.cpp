#include "profiles/registros_perfiles.h"

#include "core/globales.h"

// The profile table that the program's start builds with its other globals.
CClaveCadena& RegistroPerfilesProcome() {
  return TablaPerfiles();
}
