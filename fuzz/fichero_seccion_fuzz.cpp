// FICHERO's section reader on arbitrary text: the section between markers,
// its comments removed, and the profile fields read from it (identifier and
// checksum list). Whatever the text, it must read or refuse, never overrun.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "libs/fichero/nucleo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  const std::string_view texto(reinterpret_cast<const char*>(datos), n);
  if (auto s = fichero::SeccionDeTexto(texto, "[{PROCOME30]", "[}PROCOME30]")) {
    fichero::IdentificadorProcome30(*s);
  }
  if (auto s = fichero::SeccionDeTexto(texto, "[{CABECERA]", "[}CABECERA]")) {
    if (fichero::ValoresCabecera(*s).size() > static_cast<std::size_t>(fichero::kMaxChecksums)) __builtin_trap();
  }
  if (auto s = fichero::SeccionDeTexto(texto, "[{CFG_BRIMWELL]", "[}CFG_BRIMWELL]")) {
    fichero::DecodificaSeccionHex(*s);
  }
  return 0;
}
