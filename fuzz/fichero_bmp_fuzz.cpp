// FICHERO's one-bit picture reader on arbitrary bytes, and every picture it
// takes placed on the display in both layouts, with a short saved base.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "libs/fichero/nucleo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  const std::string_view bytes(reinterpret_cast<const char*>(datos), n);
  int32_t ancho = 0;
  int32_t alto = 0;
  int bits = 0;
  fichero::CabeceraBmp(bytes, ancho, alto, bits);
  fichero::BmpMonocromo bmp;
  if (fichero::LeeBmpMonocromo(bytes, bmp) != fichero::Bmp::kBien) return 0;
  const std::string base(1000, '\1');
  const int lugares[][2] = {{0, 0}, {3, 5}, {127, 239}, {64, 120}};
  for (const auto& l : lugares) {
    for (unsigned short disposicion : {0, 1}) {
      std::string lienzo;
      fichero::ColocaBmp(bmp, disposicion, l[0], l[1], base, &lienzo);
    }
  }
  return 0;
}
