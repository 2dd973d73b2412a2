// Feeds arbitrary bytes to the reader of the profile cache file, then writes
// what it read and reads that again. Whatever the bytes, the reader must
// refuse or read, never overrun.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_comun.h"
#include "profiles/identificacion_perfil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("cache_perfiles.txt", datos, n);
  LeeCachePerfiles(path);
  if (CachePerfiles().size() > static_cast<std::size_t>(kMaxEntradasCache)) __builtin_trap();
  if (!CachePerfiles().empty()) {
    const ENTRADA_CACHE_PERFIL e = CachePerfiles().front();
    std::string nombre;
    std::string identificador;
    int32_t version = 0;
    if (!BuscaCachePerfiles(e.path, nombre, identificador, version, e.tiempo)) __builtin_trap();
  }
  const std::string escrito = (entorno.Carpeta() / "cache_perfiles_escrita.txt").string();
  if (EscribeCachePerfiles(escrito, CachePerfiles())) LeeCachePerfiles(escrito);
  CachePerfiles().clear();
  entorno.Olvida();
  return 0;
}
