#include "platform/read_regular.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <set>

namespace platform {

namespace {

// Said once per path: a file read again and again (the INI) gives one line.
void SayNotRegular(const std::string& path, int error) {
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> lock(mutex);
  if (!said.insert(path).second) return;
  std::fprintf(stderr, "%s: %s is not a regular file (%s): not read\n", program_invocation_short_name,
               path.c_str(), error == EISDIR ? "a folder" : "a FIFO, a device or a socket");
}

}  // namespace

int OpenRegularForReading(const std::string& path, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = 0;
  if (path.empty() || path.find('\0') != std::string::npos) {
    *error = ENOENT;
    return -1;
  }
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = errno;
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
    ::close(fd);
    SayNotRegular(path, *error);
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    *error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ReadRegularFile(const std::string& path, std::string* bytes, int* error, std::size_t limit) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (bytes != nullptr) bytes->clear();
  const int fd = OpenRegularForReading(path, error);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > limit) {
    *error = EFBIG;
    ::close(fd);
    return false;
  }
  std::string read;
  read.reserve(static_cast<std::size_t>(st.st_size));
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // A file that grows while it is read stops at the limit all the same.
    if (read.size() + static_cast<std::size_t>(n) > limit) {
      *error = EFBIG;
      ::close(fd);
      return false;
    }
    read.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  *error = 0;
  if (bytes != nullptr) *bytes = std::move(read);
  return true;
}

}  // namespace platform
