// Feeds arbitrary bytes to the reader of the log tool's result file and, from
// the same bytes, to the reader of a device's language record. Whatever the
// bytes, the result's message stays within its 128 characters (in UTF-8, at
// most three bytes each), a text that is no result has no message, and the
// language name stays within its field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "model/logical_device.h"
#include "sessions/lista_configuracion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  int codigo = 0;
  std::string mensaje;
  const std::string texto(reinterpret_cast<const char*>(datos), n);
  LeeResultadoBrimwell(texto, &codigo, &mensaje);
  if (mensaje.size() > 3 * 128 || mensaje.find('\n') != std::string::npos) __builtin_trap();
  // A file that does not start with a number has no message; one the tool
  // wrote with code -1 ("-1", "-01") keeps its message.
  const std::size_t inicio = texto.find_first_not_of(" \t\r\n");
  const std::size_t numero = inicio != std::string::npos && texto[inicio] == '+' ? inicio + 1 : inicio;
  const bool con_numero = numero < texto.size() && (texto[numero] == '-' || (texto[numero] >= '0' && texto[numero] <= '9'));
  if (!mensaje.empty() && !con_numero) __builtin_trap();

  uint8_t registro[26] = {};
  std::memcpy(registro, datos, n < sizeof registro ? n : sizeof registro);
  static LOGICAL_DEVICE ld;
  LeeRegistroIdioma(registro, &ld);
  if (strnlen(ld.nombre_idioma_actual, sizeof ld.nombre_idioma_actual) >= sizeof ld.nombre_idioma_actual) {
    __builtin_trap();
  }
  return 0;
}
