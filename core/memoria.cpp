/*
 * Wraps realloc and free; a zero size or one above the shared limit is refused before realloc, so
 * the old block survives.
 */
#include "core/memoria.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<std::size_t> g_limite{0};

}  // namespace

void* ReasignaMemoria(void* bloque, std::size_t bytes) {
  std::size_t limite = g_limite.load();
  if (bytes == 0 || (limite != 0 && bytes > limite)) return nullptr;
  return std::realloc(bloque, bytes);
}

void LiberaMemoria(void* bloque) {
  std::free(bloque);
}

void FijaLimiteMemoria(std::size_t bytes) {
  g_limite.store(bytes);
}
