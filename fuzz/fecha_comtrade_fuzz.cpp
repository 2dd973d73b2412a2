// Feeds arbitrary bytes, as the date lines of an oscillography record's
// ".cfg" (start and trigger, "dd/mm/yyyy,hh:mm:ss.ffffff"), to their reader;
// the first byte chooses the older layout (a two-digit year reads month
// first). Whatever the bytes, a date read is either a valid record date or
// marked as a bad one, and the reader never reads past the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_comun.h"
#include "model/fechas.h"
#include "protocol/ficheros_oscilo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const bool antiguo = n > 0 && (datos[0] & 1) != 0;
  const std::string path = entorno.Escribe("fechas.cfg", n > 0 ? datos + 1 : datos, n > 0 ? n - 1 : 0);
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) std::abort();
  for (int i = 0; i < 2; ++i) {
    FECHA_HORA_REG fecha{};
    if (!LeeFechaCfgComtrade(f, &fecha, antiguo)) break;
    if ((fecha.flags & FHR_FORMATO_MALO) == 0 && !EsFechaRegistroValida(fecha)) __builtin_trap();
  }
  std::fclose(f);
  entorno.Olvida();
  return 0;
}
