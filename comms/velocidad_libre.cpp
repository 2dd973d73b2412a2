// Speeds without a termios constant (56000, 128000, 256000 baud) go through
// the kernel's free-speed interface. Kept apart: its header clashes with
// <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstdint>

bool FijaVelocidadLibre(int fd, uint32_t velocidad) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = velocidad;
  t.c_ospeed = velocidad;
  return ::ioctl(fd, TCSETS2, &t) == 0;
}
