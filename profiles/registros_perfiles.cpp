#include "profiles/registros_perfiles.h"

CClaveCadena& RegistroPerfilesProcome() {
  static CClaveCadena registro;
  return registro;
}
