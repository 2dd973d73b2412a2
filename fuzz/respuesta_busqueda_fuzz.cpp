// Feeds arbitrary bytes as a device's class 1 answer to the relay search:
// whatever the answer, the search lists a connection with an identifier and
// a device line, never reading past the answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "profiles/busqueda_rele.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  // A frame's length field is one octet: the answer never holds more.
  if (n > 255) return 0;
  const std::vector<uint8_t> respuesta(datos, datos + n);  // exactly the answer, so ASan sees an overrun
  const std::vector<std::string> lineas =
      LineasConexion("COM1, 9600 baud", true, respuesta.data(), static_cast<int>(respuesta.size()));
  if (lineas.size() < 3 || lineas[0] != "CONNECT!! :COM1, 9600 baud") __builtin_trap();
  return 0;
}
