// Feeds arbitrary bytes to the print page program's reader of its request
// (its standard input): a request it takes is exactly what it read, written
// again byte for byte, and within the bounds; anything else is refused.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/transformacion/transformacion_pagina.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  std::size_t leido = 0;
  const LectorPeticion lee = [&](char* destino, std::size_t cuantos) {
    if (cuantos > n - leido) return false;
    std::memcpy(destino, datos + leido, cuantos);
    leido += cuantos;
    return true;
  };
  PeticionPagina peticion;
  if (!LeePeticionPagina(lee, &peticion)) return 0;
  if (peticion.path_xml.size() > kMaxRutaPagina || peticion.hoja.size() > kMaxRutaPagina ||
      peticion.parametros.size() > kMaxParametrosPagina || peticion.documento.size() > peticion.memoria) {
    __builtin_trap();
  }
  const std::string otra = CodificaPeticionPagina(peticion);
  if (otra.size() != leido || std::memcmp(otra.data(), datos, leido) != 0) __builtin_trap();
  return 0;
}
