// Feeds arbitrary bytes to the reader of the users file "users.vq", then
// reads back what the program would write for the users read. Whatever the
// bytes, the reader must refuse or read, never overrun; a file the program
// writes reads back with every user.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/usuarios.h"
#include "fuzz/fuzz_comun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  // Each user of a version 'A' file costs a key derivation: few rounds in
  // the fuzz build, the full count when the corpus is replayed among the
  // tests, where one user exercises the same code as a full list.
#ifndef SETARA_FUZZ_BUILD
  if (n >= 2 && datos[0] == static_cast<uint8_t>(kVersionUsuariosCifrada) && static_cast<int8_t>(datos[1]) > 1) {
    return 0;
  }
#endif
  const std::vector<uint8_t> bytes(datos, datos + n);
  CAB_USU cabecera;
  std::vector<USUARIO> usuarios;
  bool completo = false;
  if (LeeBytesUsuarios(bytes, &cabecera, &usuarios, &completo)) {
    if (usuarios.size() > static_cast<std::size_t>(cabecera.num_usuarios)) __builtin_trap();
    const std::vector<uint8_t> escritos = BytesFicheroUsuarios(usuarios);
    CAB_USU otra;
    std::vector<USUARIO> releidos;
    bool entero = false;
    if (!LeeBytesUsuarios(escritos, &otra, &releidos, &entero) || !entero || releidos.size() != usuarios.size()) {
      __builtin_trap();
    }
    for (std::size_t i = 0; i < usuarios.size(); ++i) {
      if (releidos[i].codigo != usuarios[i].codigo || releidos[i].nivel_acceso != usuarios[i].nivel_acceso) {
        __builtin_trap();
      }
    }
  }
  entorno.Olvida();
  return 0;
}
