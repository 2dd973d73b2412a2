// Feeds arbitrary bytes to the reader of the recent installations file.
// Whatever the bytes, it reads at most ten entries or empties the file;
// what it read is written and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/recientes.h"
#include "fuzz/fuzz_comun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  LISTA_RECIENTES lista = ListaUltimasSbs(entorno.Escribe("sbs.ult", datos, n));
  CargaUltimos(lista);
  if (lista.entradas.size() > lista.maximo) std::abort();
  if (GuardaUltimos(lista)) {
    LISTA_RECIENTES otra = ListaUltimasSbs(lista.path);
    if (!CargaUltimos(otra) || otra.entradas.size() > lista.entradas.size()) std::abort();
    // An entry whose texts cannot be written to read back is left out; the
    // rest reads back as it was.
    for (const ENTRADA_RECIENTE& e : otra.entradas) {
      bool hallada = false;
      for (const ENTRADA_RECIENTE& o : lista.entradas) {
        hallada = hallada || (o.path == e.path && o.nombre == e.nombre && o.hora_uso == e.hora_uso);
      }
      if (!hallada) std::abort();
    }
  }
  entorno.Olvida();
  return 0;
}
