// pictjoin's BMP reader on arbitrary bytes; every picture it takes is
// written back, read again to the same picture, and pasted into a base.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "libs/pictjoin/imagen_bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  const auto im = pictjoin::LeeBmp(std::string_view(reinterpret_cast<const char*>(datos), n));
  if (!im) return 0;
  const auto vuelta = pictjoin::LeeBmp(pictjoin::EscribeBmp(*im));
  if (!vuelta || vuelta->pixeles != im->pixeles || vuelta->paleta != im->paleta || vuelta->bits != im->bits)
    __builtin_trap();
  pictjoin::Imagen base = pictjoin::ImagenMonocromo(64, 32);
  pictjoin::Combina(base, *im, 0, 0);
  pictjoin::Imagen copia = *im;
  pictjoin::Combina(copia, base, 1, 1);
  return 0;
}
