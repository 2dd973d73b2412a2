#include "platform/open_for_writing.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/door_walk.h"
#include "platform/own_files.h"

namespace platform {

int OpenRegularForWriting(const std::string& path, int flags, int* error, mode_t mode) {
  return door::OpenForWriting(path, flags, mode, door::Accept::kRegular, error);
}

std::FILE* OpenRegularFileForWriting(const std::string& path, const char* mode, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  int flags = 0;
  if (mode != nullptr && mode[0] == 'a') flags |= O_APPEND;
  if (mode != nullptr && mode[0] == 'w') flags |= O_TRUNC;
  if (mode != nullptr && std::strchr(mode, '+') != nullptr) flags |= O_RDWR;
  const int fd = OpenRegularForWriting(path, flags, error);
  if (fd < 0) return nullptr;
  std::FILE* fp = ::fdopen(fd, mode);
  if (fp == nullptr) {
    *error = errno;
    ::close(fd);
    errno = *error;
  }
  return fp;
}

int MakeUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                   std::string* path, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  const int held = door::WalkToFolder(folder.empty() ? "." : folder, error);
  if (held < 0) {
    errno = *error;
    return -1;
  }
  std::string name;
  const int fd = door::MakeUnique(held, prefix, suffix, 0600, &name, error);
  if (fd >= 0) {
    *path = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
    struct stat st {};
    if (::fstat(fd, &st) == 0) RecordOwnFile(st, *path);
    RecordOwnPlace(held, name, *path);
  }
  ::close(held);
  errno = *error;
  return fd;
}

int OpenRegularForWritingSignalSafe(const char* path, int flags, mode_t mode) {
  if (path == nullptr || std::strlen(path) > PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  struct stat st {};
  const bool name_missing = ::lstat(path, &st) != 0 && errno == ENOENT;
  if (!name_missing && S_ISLNK(st.st_mode) && door::PlantedLink(path, st)) {
    errno = EACCES;
    return -1;
  }
  int open_flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (flags & O_APPEND);
  if (name_missing || (flags & O_EXCL) != 0) open_flags |= O_EXCL;
  int fd = -1;
  do {
    fd = ::open(path, open_flags, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENXIO) errno = ENOTSUP;
    return -1;
  }
  int error = 0;
  fd = door::Finish(fd, flags, door::Accept::kRegular, (open_flags & O_EXCL) != 0, &error);
  errno = error;
  return fd;
}

}  // namespace platform
