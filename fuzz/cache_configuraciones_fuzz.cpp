// Feeds arbitrary bytes to the reader of the configuration cache file, then
// writes what it read and reads that again. Whatever the bytes, the reader
// must refuse or read, never overrun.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_comun.h"
#include "profiles/identificacion_perfil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("cache_configuraciones.txt", datos, n);
  LeeCacheConfiguraciones(path);
  if (CacheConfiguraciones().size() > static_cast<std::size_t>(kMaxEntradasCache)) __builtin_trap();
  if (!CacheConfiguraciones().empty()) {
    const ENTRADA_CACHE_CONFIGURACION e = CacheConfiguraciones().front();
    std::string identidad;
    if (!BuscaCacheConfiguraciones(e.path, identidad, e.tiempo)) __builtin_trap();
  }
  const std::string escrito = (entorno.Carpeta() / "cache_configuraciones_escrita.txt").string();
  if (EscribeCacheConfiguraciones(escrito, CacheConfiguraciones())) LeeCacheConfiguraciones(escrito);
  CacheConfiguraciones().clear();
  entorno.Olvida();
  return 0;
}
