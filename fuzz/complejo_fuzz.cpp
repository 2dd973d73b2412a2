// Feeds arbitrary bytes to the console reader of complex numbers, reading
// until the stream fails. A refused form must leave the target as it was.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "core/complejo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  std::ostringstream avisos;  // the prompts
  std::streambuf* anterior = std::cout.rdbuf(avisos.rdbuf());
  std::istringstream entrada(std::string(reinterpret_cast<const char*>(datos), n));
  // Every successful read takes at least one byte.
  for (std::size_t i = 0; i <= n; ++i) {
    const Complejo antes(-7.5, 3.25);
    Complejo z = antes;
    if (!(entrada >> z)) {
      if (!(z == antes)) __builtin_trap();
      break;
    }
  }
  std::cout.rdbuf(anterior);
  return 0;
}
