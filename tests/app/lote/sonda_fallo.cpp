// A library a test loads into the program before its own (LD_PRELOAD) to
// make it crash at a chosen point of its start, as SETARA_SONDA_FALLO says:
// "carga", while the libraries' initialisers run (before Qt's, the
// program's globals and its main routine); "qt", once Qt's application
// object is made and the main routine sets the number format. The programs
// the program starts do not load it.
#include <dlfcn.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

bool g_tras_qt = false;

__attribute__((constructor)) void PreparaFallo() {
  const char* punto = std::getenv("SETARA_SONDA_FALLO");
  if (punto == nullptr) return;
  const bool en_carga = std::strcmp(punto, "carga") == 0;
  g_tras_qt = std::strcmp(punto, "qt") == 0;
  ::unsetenv("SETARA_SONDA_FALLO");
  ::unsetenv("LD_PRELOAD");
  if (en_carga) std::raise(SIGSEGV);
}

}  // namespace

extern "C" char* setlocale(int categoria, const char* local) noexcept {
  using Real = char* (*)(int, const char*);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "setlocale"));
  if (g_tras_qt && categoria == LC_NUMERIC && local != nullptr && std::strcmp(local, "C") == 0) std::raise(SIGSEGV);
  return real != nullptr ? real(categoria, local) : nullptr;
}
