/*
 * Holds a pidfd, which poll reports readable once the process ends, child or not. Watch drops any
 * earlier watch before opening one, even if it then fails; watching_ with fd_ at -1 means already
 * ended.
 */
#include "platform/process_watch.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

ProcessWatch::~ProcessWatch() {
  Forget();
}

bool ProcessWatch::Watch(long pid, int* error) {
  Forget();
  if (pid <= 0) {
    if (error != nullptr) *error = EINVAL;
    return false;
  }
  const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
  if (fd < 0) {
    if (errno == ESRCH) {
      watching_ = true;  // already gone: ended
      return true;
    }
    if (error != nullptr) *error = errno;
    return false;
  }
  fd_ = static_cast<int>(fd);
  watching_ = true;
  return true;
}

int ProcessWatch::Wait(int milliseconds, int* error) {
  if (!watching_) return 1;
  if (fd_ < 0) return 1;
  struct pollfd p {};
  p.fd = fd_;
  p.events = POLLIN;
  for (;;) {
    // poll takes a negative time as endless, so it becomes an immediate look; after a signal the
    // full time starts again.
    const int r = ::poll(&p, 1, milliseconds < 0 ? 0 : milliseconds);
    if (r > 0) return 1;
    if (r == 0) return 0;
    if (errno == EINTR) continue;
    if (error != nullptr) *error = errno;
    return -1;
  }
}

void ProcessWatch::Forget() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  watching_ = false;
}

}  // namespace platform
