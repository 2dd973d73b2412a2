// Feeds arbitrary bytes, as the ".cfg" of an oscillography record, to the
// reader of its head, then names a collected record from the same text.
// Whatever the bytes, the reader must read or refuse, never overrun, and a
// name never leaves the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_comun.h"
#include "protocol/ficheros_oscilo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("registro.cfg", datos, n);
  INFO_OSC osc{};
  LeeCfgComtrade(&osc, path.c_str());
  if (osc.path[sizeof osc.path - 1] != '\0') std::abort();
  const std::string nombre = NombreComtradePorCfg(std::string(reinterpret_cast<const char*>(datos), n), osc);
  if (nombre.find('/') != std::string::npos) std::abort();
  entorno.Olvida();
  return 0;
}
