// Feeds arbitrary bytes to the user-curve reader as a ".crv" file, read as
// each kind of device would read it, and to the reading of its name.
// Whatever the bytes, the reader must refuse or read, never overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_comun.h"
#include "model/tipos.h"
#include "profiles/curvas_usuario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("fuzz.crv", datos, n);
  for (int32_t tipo : {TIPO_SEF, TIPO_XUM, TIPO_HAZ, TIPO_PUQ, kTipoEquipoDesconocido}) {
    std::vector<uint8_t> buffer;
    const int leido = LeeFicheroCurvaUsuario(path, buffer, tipo);
    // A record is read whole; points never beyond the file.
    if (leido == 0 && buffer.size() != static_cast<std::size_t>(kTamRegistroCurva)) __builtin_trap();
    if (leido == 1 && buffer.size() > n) __builtin_trap();
  }
  std::string nombre;
  LeeNombreCurvaUsuario(path, nombre);
  entorno.Olvida();
  return 0;
}
