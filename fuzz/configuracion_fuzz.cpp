// Feeds arbitrary bytes to the reader of a configuration file's identity
// (the identification line of its "CFG_CABECERA" block), asked with and
// without version and checksum. Whatever the bytes, the reader must refuse
// or read, never overrun.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_comun.h"
#include "profiles/identificacion_perfil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("fuzz.cfp", datos, n);
  std::string identificador;
  std::string version;
  std::string checksum;
  LeeIdentConfiguracion(path, identificador, &version, &checksum);
  LeeIdentConfiguracion(path, identificador, &version, nullptr);
  LeeIdentConfiguracion(path, identificador, nullptr, nullptr);
  entorno.Olvida();
  return 0;
}
