// Feeds arbitrary bytes to the translator as its language index
// ("idiomas.txt"): version, count and one row per language; the language it
// chooses is then looked for in the private folder, which holds no language
// files. Whatever the bytes, the reader must refuse or read, never overrun.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/traductor.h"
#include "fuzz/fuzz_comun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("idiomas.txt", datos, n);
  TablaTraducciones tabla;
  tabla.Inicializa(path.c_str(), true);
  if (tabla.NumIdiomas() < 0 || tabla.NumIdiomas() > TablaTraducciones::kMaxIdiomas) __builtin_trap();
  for (int i = 0; i < tabla.NumIdiomas(); ++i) {
    IDIOMA idioma;
    tabla.ObtenDatosIdioma(tabla.IdIdioma(i), &idioma);
    tabla.BuscaIdiomaPorNombre(tabla.NombreIdioma(i));
  }
  entorno.Olvida();
  return 0;
}
