#include "core/servicios_sesion.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

#include "core/TraceMaker.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "platform/replace_destination.h"
#include "platform/text_encoding.h"

namespace {

constexpr std::size_t kTamBufferLinea = 8192;  // text, CR LF and terminator
constexpr off_t kTamMaximoFichero = 0x100000;

// Opened without waiting: a FIFO nobody reads fails at once (ENXIO) instead
// of holding the run up or swallowing its lines; the writes then wait as
// usual for a slow reader. A folder, a socket or a link another user planted
// take no line.
int AbreParaAnadir(const char* fichero) {
  int error = 0;
  return platform::OpenUserDestinationForWriting(fichero, O_APPEND, &error);
}

FalloEscrituraLinea g_fallo_escritura;

// Only the first failure is kept: it names the file and the reason the
// caller reports.
void AnotaFallo(const char* fichero, int error) {
  if (g_fallo_escritura.error != 0) return;
  g_fallo_escritura.fichero = fichero;
  g_fallo_escritura.error = error != 0 ? error : EIO;
}

}  // namespace

FalloEscrituraLinea& PrimerFalloEscrituraLinea() {
  return g_fallo_escritura;
}

FalloEscrituraLinea& PrimerFalloEscrituraFichero() {
  static FalloEscrituraLinea fallo;
  return fallo;
}

std::string MotivoFalloEscritura(int error) {
  if (error == ENOTSUP || error == EISDIR) return Traduce("no es un fichero regular");
  // What refuses a file nobody may change (immutable, append only).
  if (error == EPERM) return Traduce("operación no permitida");
  // A folder too deep for the system: said in the user's language, as the
  // path it names is the user's.
  if (error == ENAMETOOLONG) return Traduce("Nombre de fichero demasiado largo");
  return std::strerror(error != 0 ? error : EIO);
}

void AnotaFalloEscrituraFichero(const std::string& fichero, int error) {
  FalloEscrituraLinea& fallo = PrimerFalloEscrituraFichero();
  if (fallo.error != 0) return;
  fallo.fichero = fichero;
  fallo.error = error != 0 ? error : EIO;
}

bool SonDistintasMAC(const uint8_t a[6], const uint8_t b[6]) {
  for (int i = 0; i < 6; ++i) {
    if (a[i] != b[i]) return true;
  }
  return false;
}

bool EsMenorOIgualMAC(const uint8_t a[6], const uint8_t b[6]) {
  for (int i = 0; i < 6; ++i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return true;
}

void EscribeLineaEnFichero(const char* fichero, const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  const std::string texto = FormatoV(formato, args);
  va_end(args);
  if (fichero == nullptr || *fichero == '\0') {
    TrazaTexto(texto.c_str());
    return;
  }
  std::string linea = platform::Utf8ToCp1252(texto);
  if (linea.size() > kTamBufferLinea - 3) linea.resize(kTamBufferLinea - 3);
  linea += "\r\n";

  int fd = AbreParaAnadir(fichero);
  if (fd < 0) {
    AnotaFallo(fichero, errno);
    return;
  }
  struct stat datos {};
  // Only a file of its own is started again: a device stays as it is. It is
  // emptied in place, so that a symbolic link named as the file stays a link.
  if (::fstat(fd, &datos) == 0 && S_ISREG(datos.st_mode) && datos.st_size > kTamMaximoFichero &&
      ::ftruncate(fd, 0) != 0) {
    AnotaFallo(fichero, errno);
    ::close(fd);
    return;
  }
  // A FIFO whose reader has gone fails the line (EPIPE) instead of ending
  // the program: the signal is held back for this write and then dropped.
  const bool fifo = S_ISFIFO(datos.st_mode);
  sigset_t tubo;
  sigset_t anterior;
  sigemptyset(&tubo);
  sigaddset(&tubo, SIGPIPE);
  if (fifo) ::pthread_sigmask(SIG_BLOCK, &tubo, &anterior);
  const char* p = linea.data();
  std::size_t quedan = linea.size();
  int error = 0;
  while (quedan > 0) {
    const ssize_t n = ::write(fd, p, quedan);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    p += n;
    quedan -= static_cast<std::size_t>(n);
  }
  if (fifo) {
    if (error == EPIPE) {
      const struct timespec ya = {0, 0};
      while (::sigtimedwait(&tubo, nullptr, &ya) < 0 && errno == EINTR) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &anterior, nullptr);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) AnotaFallo(fichero, error);
}

namespace {

std::string_view Desde(const char* texto, std::size_t posicion) {
  if (texto == nullptr) return {};
  const std::string_view t(texto);
  return posicion < t.size() ? t.substr(posicion) : std::string_view();
}

}  // namespace

std::string CopiaSinAsteriscos(const char* texto, std::size_t posicion) {
  std::string r;
  for (char c : Desde(texto, posicion)) {
    if (c != '*') r += c;
  }
  return r;
}

std::string CopiaAsteriscosAX(const char* texto, std::size_t posicion) {
  std::string r(Desde(texto, posicion));
  for (char& c : r) {
    if (c == '*') c = 'x';
  }
  return r;
}
