// A library a test loads into the program before its own (LD_PRELOAD). Its
// initialiser runs among the libraries', before Qt's, before the program's
// globals are made and before its main routine: it copies the process's
// arguments, as /proc shows them to every user of the machine, to the file
// SETARA_SONDA_ARGUMENTOS names (whole, once written: written beside it and
// renamed). The programs the program starts do not load it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

__attribute__((constructor)) void MiraArgumentos() {
  const char* destino = std::getenv("SETARA_SONDA_ARGUMENTOS");
  if (destino == nullptr) return;
  const std::string final = destino;
  ::unsetenv("SETARA_SONDA_ARGUMENTOS");
  ::unsetenv("LD_PRELOAD");
  std::string linea;
  const int origen = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (origen < 0) return;
  char bloque[4096];
  for (ssize_t n; (n = ::read(origen, bloque, sizeof bloque)) > 0;) linea.append(bloque, static_cast<std::size_t>(n));
  ::close(origen);
  const std::string parcial = final + ".parcial";
  const int salida = ::open(parcial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (salida < 0) return;
  const bool escrito = ::write(salida, linea.data(), linea.size()) == static_cast<ssize_t>(linea.size());
  ::close(salida);
  if (escrito) std::rename(parcial.c_str(), final.c_str());
}

}  // namespace
