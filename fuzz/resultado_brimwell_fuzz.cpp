// Feeds arbitrary bytes to the reader of the log tool's result file and, from
// the same bytes, to the reader of a device's language record. Whatever the
// bytes, the result's message stays within its 128 characters (in UTF-8, at
// most three bytes each) and the language name within its field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "model/logical_device.h"
#include "sessions/lista_configuracion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  int codigo = 0;
  std::string mensaje;
  LeeResultadoBrimwell(std::string(reinterpret_cast<const char*>(datos), n), &codigo, &mensaje);
  if (mensaje.size() > 3 * 128 || mensaje.find('\n') != std::string::npos) __builtin_trap();
  if (codigo == -1 && !mensaje.empty()) __builtin_trap();

  uint8_t registro[26] = {};
  std::memcpy(registro, datos, n < sizeof registro ? n : sizeof registro);
  static LOGICAL_DEVICE ld;
  LeeRegistroIdioma(registro, &ld);
  if (strnlen(ld.nombre_idioma_actual, sizeof ld.nombre_idioma_actual) >= sizeof ld.nombre_idioma_actual) {
    __builtin_trap();
  }
  return 0;
}
