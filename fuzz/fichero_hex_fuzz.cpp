// FICHERO's hexadecimal sections: any text given to the decoder is decoded
// or refused within its bounds, and any bytes written as a section (of the
// size the readers' cap is reckoned with) and read back through the section
// reader come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "libs/fichero/nucleo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  const std::string_view bytes(reinterpret_cast<const char*>(datos), n);
  if (auto b = fichero::DecodificaSeccionHex(bytes)) {
    if (b->size() * 2 > n) __builtin_trap();
  }

  const std::string hex = fichero::SeccionHex(bytes);
  if (hex.size() != fichero::TamanoSeccionHex(n)) __builtin_trap();
  const std::string seccion = "cfg\r\n" + hex;
  const auto texto = fichero::SeccionDeTexto(seccion, "[{CFG_BRIMWELL]", "[}CFG_BRIMWELL]");
  if (!texto) __builtin_trap();
  const auto vuelta = fichero::DecodificaSeccionHex(*texto);
  if (!vuelta || vuelta->size() != n || (n > 0 && std::memcmp(vuelta->data(), datos, n) != 0)) __builtin_trap();
  return 0;
}
