// The library's exports: 0 when the output was written, -1 when nothing was
// (a picture that cannot be read, an empty text, a failed save). No
// exception leaves a C caller.

#include <cstdio>
#include <new>
#include <string>

#include "libs/pictjoin/imagen_bmp.h"
#include "libs/pictjoin/pictjoin.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"

using namespace pictjoin;

#define PICTJOIN_EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

std::optional<Imagen> Carga(const char* path) {
  if (path == nullptr) return std::nullopt;
  // Only a regular file: a FIFO or a device at the name is never waited on,
  // and one over the cap is never read.
  std::string bytes;
  if (!platform::ReadRegularFile(path, &bytes, nullptr, kMaxBmp)) return std::nullopt;
  return LeeBmp(bytes);
}

// Through a temporary file of the same folder renamed at the end, so that a
// failed save leaves no file and an output equal to an input is safe.
bool Guarda(const char* path, const Imagen& im) {
  if (path == nullptr) return false;
  // A device, a FIFO or a folder at the path is never renamed over; through a
  // symbolic link the file it names is the one replaced. A replaced file
  // keeps its attributes; a new one gets what the umask allows.
  const std::string bytes = EscribeBmp(im);
  return platform::ReplaceWholeFile(path, bytes);
}

int CombinaYGuarda(const char* path_salida, const char* path_encima, int x, int y, const char* path_base) {
  try {
    auto base = Carga(path_base);
    const auto encima = Carga(path_encima);
    if (!base || !encima) return -1;
    // A rectangle outside the base leaves it as it was; it is still saved.
    Combina(*base, *encima, x, y);
    return Guarda(path_salida, *base) ? 0 : -1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace

PICTJOIN_EXPORTA int CombinaBMPs(const char* path_salida, const char* path_encima, int x, int y,
                                 const char* path_base) {
  return CombinaYGuarda(path_salida, path_encima, x, y, path_base);
}

// The same pixels: the two differ only in how the overlay's rows were laid
// out in memory, which leaves no trace in the picture.
PICTJOIN_EXPORTA int CombinaBMPs2(const char* path_salida, const char* path_encima, int x, int y,
                                  const char* path_base) {
  return CombinaYGuarda(path_salida, path_encima, x, y, path_base);
}

PICTJOIN_EXPORTA int Annotate(const char* path_salida, const char* texto) {
  if (texto == nullptr) return -1;
  try {
    const auto im = Rotula(texto);
    if (!im) return -1;
    return Guarda(path_salida, *im) ? 0 : -1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
