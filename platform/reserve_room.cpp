#include "platform/reserve_room.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool PassesFileSizeLimit(off_t end, off_t size) {
  if (size <= 0) return false;
  struct rlimit limite {};
  if (::getrlimit(RLIMIT_FSIZE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY) return false;
  return end < 0 || static_cast<rlim_t>(end) + static_cast<rlim_t>(size) > limite.rlim_cur;
}

int ReserveRoomAfterEnd(int fd, off_t end, off_t size, RoomUse use) {
  if (size <= 0) return 0;
  // Room the file may not grow into is no room: a write there fails.
  if (PassesFileSizeLimit(end, size)) return EFBIG;
  while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, end, size) != 0) {
    if (errno == EINTR) continue;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    // The bytes written and taken back: the disk took them.
    static const char kCeros[4096] = {};
    int error = 0;
    for (off_t hecho = 0; hecho < size && error == 0;) {
      const off_t resto = size - hecho;
      const size_t n = resto < static_cast<off_t>(sizeof kCeros) ? static_cast<size_t>(resto) : sizeof kCeros;
      const ssize_t escrito = ::pwrite(fd, kCeros, n, end + hecho);
      if (escrito < 0 && errno == EINTR) continue;
      if (escrito <= 0) {
        error = escrito < 0 ? errno : ENOSPC;
      } else {
        hecho += escrito;
      }
    }
    if (error == 0 && ::fdatasync(fd) != 0) error = errno;
    // Bytes written over find the room they were written in; taken away,
    // the room would be anybody's again before the copy is written.
    if ((error != 0 || use == RoomUse::kAppended) && ::ftruncate(fd, end) != 0 && error == 0) error = errno;
    return error;
  }
  return 0;
}

}  // namespace platform
