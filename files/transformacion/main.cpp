// setara_pagina_impresion: makes one print page. The print job starts it
// beside the executable, writes the request on its standard input (the
// document as prepared, its stylesheet, the parameters and the memory it may
// use) and reads the answer from its standard output; it kills it when the
// page's time is up. Exits 2, having answered nothing, when the request is
// not one.
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>

#include "files/transformacion/transformacion_pagina.h"

namespace {

bool LeeEntrada(char* destino, std::size_t n) {
  while (n > 0) {
    const ssize_t r = ::read(STDIN_FILENO, destino, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    destino += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

int main() {
  // The page dies with the job that waits for it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  PeticionPagina peticion;
  try {
    if (!LeePeticionPagina(LeeEntrada, &peticion)) return 2;
  } catch (const std::bad_alloc&) {
    // A request larger than the process may hold.
    const char marca = kRespuestaSinMemoria;
    if (::write(STDOUT_FILENO, &marca, 1) != 1) return 2;
    ::_exit(0);
  }
  TransformaPeticionPagina(peticion, STDOUT_FILENO);
  // What the transform holds goes with the process.
  ::_exit(0);
}
