#include "comms/ajustes_serie.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

#include "core/TraceMaker.h"

// Speeds that termios has no constant for (velocidad_libre.cpp).
bool FijaVelocidadLibre(int fd, uint32_t velocidad);

namespace {

bool FijaVelocidad(termios* t, uint32_t velocidad, bool* libre) {
  struct Par {
    uint32_t v;
    speed_t c;
  };
  static const Par kVelocidades[] = {{300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
                                     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
                                     {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},
                                     {921600, B921600}};
  for (const Par& p : kVelocidades) {
    if (p.v == velocidad) {
      *libre = false;
      return ::cfsetispeed(t, p.c) == 0 && ::cfsetospeed(t, p.c) == 0;
    }
  }
  *libre = true;  // the kernel's free speed, after the other settings
  return velocidad > 0;
}

bool EsPseudoTerminal(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const unsigned mayor = major(info.st_rdev);
  return mayor >= 136 && mayor <= 143;  // the Unix 98 pseudo-terminal slaves
}

bool Invalido() {
  errno = EINVAL;
  return false;
}

}  // namespace

bool AjustesSerie(const DatosCom* datos, termios* t, bool* velocidad_libre) {
  ::cfmakeraw(t);  // binary: no character is interpreted
  t->c_cflag |= CLOCAL | CREAD;
  t->c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSIZE | CSTOPB | PARENB | PARODD);
  t->c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  switch (datos->bits_datos) {
    case 8: t->c_cflag |= CS8; break;
    case 4:  // stored as 4 and shown as 7 by the installation editor
    case 7: t->c_cflag |= CS7; break;
    case 6: t->c_cflag |= CS6; break;
    case 5: t->c_cflag |= CS5; break;
    default: return Invalido();
  }
  switch (datos->bits_stop) {
    case 0: break;
    case 2: t->c_cflag |= CSTOPB; break;
    default: return Invalido();
  }
  switch (datos->paridad) {
    case 0: break;
    case 1: t->c_cflag |= PARENB | PARODD; break;
    case 2: t->c_cflag |= PARENB; break;
    default: return Invalido();
  }
  if (!FijaVelocidad(t, datos->velocidad, velocidad_libre)) return Invalido();
  return true;
}

bool ConfiguraPuertoSerie(int fd, const DatosCom* datos) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  bool libre = false;
  if (!AjustesSerie(datos, &t, &libre)) return false;
  if (::tcsetattr(fd, TCSANOW, &t) != 0) {
    // A pseudo-terminal always keeps 8 data bits and no parity, and the C
    // library reports that as EINVAL; the other settings did take.
    if (errno != EINVAL || !EsPseudoTerminal(fd)) return false;
    TrazaPrintf("Pseudoterminal: sin paridad ni tamaño de carácter propios");
  }
  if (libre && !FijaVelocidadLibre(fd, datos->velocidad)) return false;
  // DTR on, RTS off; a pseudo-terminal has no such lines.
  int dtr = TIOCM_DTR;
  int rts = TIOCM_RTS;
  if (::ioctl(fd, TIOCMBIS, &dtr) != 0 || ::ioctl(fd, TIOCMBIC, &rts) != 0) {
    TrazaPrintf("Líneas DTR/RTS no disponibles: %s", std::strerror(errno));
  }
  return true;
}
