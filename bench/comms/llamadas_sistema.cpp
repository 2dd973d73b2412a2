/*
 * Each wrapped call adds one to a shared atomic counter, then hands its arguments unchanged to the
 * real function and returns its result. With the linker's --wrap, a reference to read resolves to
 * __wrap_read and one to __real_read resolves to the library's own read, so the calling code needs
 * no change. LlamadasSistema gives the running total, which is never set back to zero here, so a
 * caller takes the difference of two readings.
 */
#include "bench/comms/llamadas_sistema.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <termios.h>

#include <atomic>

namespace {

std::atomic<int64_t> g_llamadas{0};

void Cuenta() {
  // Relaxed order is enough: the addition is atomic, so no call is lost between threads, and no
  // other data depends on the total.
  g_llamadas.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

namespace prueba {

int64_t LlamadasSistema() {
  return g_llamadas.load(std::memory_order_relaxed);
}

}  // namespace prueba

extern "C" {

ssize_t __real_read(int fd, void* b, size_t n);
ssize_t __real_write(int fd, const void* b, size_t n);
ssize_t __real_recv(int fd, void* b, size_t n, int flags);
ssize_t __real_send(int fd, const void* b, size_t n, int flags);
int __real_poll(pollfd* p, nfds_t n, int ms);
int __real_tcgetattr(int fd, termios* t);
int __real_tcsetattr(int fd, int cuando, const termios* t);

ssize_t __wrap_read(int fd, void* b, size_t n) {
  // Counting comes first, so a call that fails is counted too and the errno of the real call
  // reaches the caller untouched.
  Cuenta();
  return __real_read(fd, b, n);
}

ssize_t __wrap_write(int fd, const void* b, size_t n) {
  Cuenta();
  return __real_write(fd, b, n);
}

ssize_t __wrap_recv(int fd, void* b, size_t n, int flags) {
  Cuenta();
  return __real_recv(fd, b, n, flags);
}

ssize_t __wrap_send(int fd, const void* b, size_t n, int flags) {
  Cuenta();
  return __real_send(fd, b, n, flags);
}

int __wrap_poll(pollfd* p, nfds_t n, int ms) {
  Cuenta();
  return __real_poll(p, n, ms);
}

int __wrap_tcgetattr(int fd, termios* t) {
  Cuenta();
  return __real_tcgetattr(fd, t);
}

int __wrap_tcsetattr(int fd, int cuando, const termios* t) {
  Cuenta();
  return __real_tcsetattr(fd, cuando, t);
}

}  // extern "C"
