#include "platform/read_regular.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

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

// The open itself, with system calls only: -1 with the reason in *error.
int OpenRegular(const char* path, int* error) {
  int fd = -1;
  do {
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    *error = errno;
    ::close(fd);
    return -1;
  }
  *error = 0;
  return fd;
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
  const int fd = OpenRegular(path.c_str(), error);
  if (fd < 0 && (*error == ENOTSUP || *error == EISDIR)) SayNotRegular(path, *error);
  return fd;
}

int OpenRegularForReadingSignalSafe(const char* path) {
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return -1;
  }
  int error = 0;
  const int fd = OpenRegular(path, &error);
  errno = error;
  return fd;
}

bool CanReadRegularFile(const std::string& path) {
  const int fd = OpenRegularForReading(path, nullptr);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

namespace {

// What the descriptor holds, up to `limit` bytes. More than that fails with
// EFBIG when `cut` is false, and is left unread when it is true.
bool ReadUpTo(int fd, std::size_t limit, bool cut, std::string* bytes, int* error) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > limit && !cut) {
    *error = EFBIG;
    return false;
  }
  std::string read;
  read.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
  char block[64 * 1024];
  while (read.size() < limit || !cut) {
    const std::size_t want = cut ? std::min(sizeof block, limit - read.size()) : sizeof block;
    const ssize_t n = ::read(fd, block, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      return false;
    }
    if (n == 0) break;
    // A file that grows while it is read stops at the limit all the same.
    if (read.size() + static_cast<std::size_t>(n) > limit) {
      *error = EFBIG;
      return false;
    }
    read.append(block, static_cast<std::size_t>(n));
  }
  *error = 0;
  if (bytes != nullptr) *bytes = std::move(read);
  return true;
}

bool ReadOpened(const std::string& path, std::size_t limit, bool cut, std::string* bytes, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (bytes != nullptr) bytes->clear();
  const int fd = OpenRegularForReading(path, error);
  if (fd < 0) return false;
  bool read = false;
  try {
    read = ReadUpTo(fd, limit, cut, bytes, error);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return read;
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::string* bytes, int* error, std::size_t limit) {
  return ReadOpened(path, limit, false, bytes, error);
}

bool ReadRegularFileStart(const std::string& path, std::size_t count, std::string* bytes, int* error) {
  return ReadOpened(path, count, true, bytes, error);
}

std::FILE* OpenRegularFileForReading(const std::string& path, const char* mode, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  const int fd = OpenRegularForReading(path, error);
  if (fd < 0) {
    errno = *error;
    return nullptr;
  }
  std::FILE* fp = ::fdopen(fd, mode != nullptr ? mode : "rb");
  if (fp == nullptr) {
    *error = errno;
    ::close(fd);
    errno = *error;
  }
  return fp;
}

}  // namespace platform
