// Feeds arbitrary bytes to the batch GETMEAS measures file reader: whatever
// the file, it reads to an answer, keeps at most the list's 256 elements,
// each named, its name within its 96 bytes and its kind one of the three; a
// file it takes holds at least one, and a refused file leaves no list.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/medidas_lote.h"
#include "fuzz/fuzz_comun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("medidas.csv", datos, n);
  std::vector<MEDIDA_CLI> medidas;
  const LecturaMedidas r = LeeFicheroMedidas(path.c_str(), &medidas);
  if (medidas.size() > static_cast<std::size_t>(kMaxMedidasLote)) __builtin_trap();
  if (r != LecturaMedidas::kBien && !medidas.empty()) __builtin_trap();
  if (r == LecturaMedidas::kBien && medidas.empty()) __builtin_trap();
  for (const MEDIDA_CLI& m : medidas) {
    if (std::memchr(m.nombre, '\0', sizeof m.nombre) == nullptr || m.nombre[0] == '\0') __builtin_trap();
    if (m.tipo != MEDIDA_BYTE && m.tipo != MEDIDA_FLOAT && m.tipo != MEDIDA_ENTERO) __builtin_trap();
  }
  entorno.Olvida();
  return 0;
}
