#include "platform/replace_destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/read_regular.h"

namespace platform {

namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

}  // namespace

mode_t CurrentUmask() {
  mode_t mask = 022;
  if (std::FILE* fp = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, fp) != nullptr) {
      if (std::strncmp(line, "Umask:", 6) == 0) {
        mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8) & 0777);
        break;
      }
    }
    std::fclose(fp);
  }
  return mask;
}

namespace {

enum class Accept { kRegular, kUserNamed };

// A link another user left in a sticky world-writable folder: the kernel
// refuses to follow it there when fs.protected_symlinks is on; this holds
// whatever the setting. `link` has at most PATH_MAX bytes.
bool PlantedLink(const char* link, const struct stat& st) {
  if (st.st_uid == ::geteuid()) return false;
  char folder[PATH_MAX + 2];
  const std::size_t n = std::strlen(link);
  std::size_t slash = n;
  while (slash > 0 && link[slash - 1] != '/') --slash;
  if (slash == 0) {
    folder[0] = '.';
    folder[1] = '\0';
  } else {
    if (slash > PATH_MAX) return true;
    std::memcpy(folder, link, slash);
    folder[slash] = '\0';
  }
  struct stat f {};
  if (::stat(folder, &f) != 0) return false;  // the open itself fails there
  return (f.st_mode & S_ISVTX) != 0 && (f.st_mode & S_IWOTH) != 0 && st.st_uid != f.st_uid;
}

bool Accepted(const struct stat& st, Accept accept, int* error) {
  if (S_ISREG(st.st_mode)) return true;
  if (accept == Accept::kUserNamed && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) return true;
  *error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
  return false;
}

// Follows the links from path to the file they name, looking at each, and
// says what is there: *exists false for a new file.
bool Walk(const std::string& path, Accept accept, std::string* target, bool* exists, int* error) {
  *error = 0;
  *exists = false;
  std::string current = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        *error = errno;
        return false;
      }
      break;  // a new file, or the missing file a dangling link names
    }
    if (!S_ISLNK(st.st_mode)) {
      if (!Accepted(st, accept, error)) return false;
      *exists = true;
      break;
    }
    if (links >= kMaxLinks) {
      *error = ELOOP;
      return false;
    }
    if (current.size() > PATH_MAX) {
      *error = ENAMETOOLONG;
      return false;
    }
    if (PlantedLink(current.c_str(), st)) {
      *error = EACCES;
      return false;
    }
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = 0;
    for (;;) {
      n = ::readlink(current.c_str(), buffer.data(), buffer.size());
      if (n < 0) {
        *error = errno;
        return false;
      }
      if (static_cast<std::size_t>(n) < buffer.size()) break;
      // The link grew since it was looked at.
      if (buffer.size() > 65536) {
        *error = ENAMETOOLONG;
        return false;
      }
      buffer.resize(buffer.size() * 2);
    }
    const std::string named(buffer.data(), static_cast<std::size_t>(n));
    current = !named.empty() && named[0] == '/' ? named : Folder(current) + named;
  }
  if (target != nullptr) *target = current;
  return true;
}

// The descriptor opened without waiting is checked for what it is, emptied
// when asked, and made blocking; -1 (closed) with the reason otherwise.
int Finish(int fd, int flags, Accept accept, int* error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = errno;
  } else if (Accepted(st, accept, error)) {
    const int status = ::fcntl(fd, F_GETFL);
    if ((flags & O_TRUNC) != 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
      *error = errno;
    } else if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
      *error = errno;
    } else {
      *error = 0;
      return fd;
    }
  }
  ::close(fd);
  return -1;
}

int OpenForWriting(const std::string& path, int flags, mode_t mode, Accept accept, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  // A name that appears between the look and the open is looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool exists = false;
    if (!Walk(path, accept, nullptr, &exists, error)) {
      errno = *error;
      return -1;
    }
    struct stat named {};
    const bool name_missing = ::lstat(path.c_str(), &named) != 0 && errno == ENOENT;
    // Not waiting: a FIFO nobody reads fails at once. A name that was missing
    // is made anew, never followed: a link planted meanwhile is not written.
    int open_flags = ((flags & O_RDWR) != 0 ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                     (flags & O_APPEND);
    if (name_missing || (flags & O_EXCL) != 0) open_flags |= O_EXCL;
    int fd = -1;
    do {
      fd = ::open(path.c_str(), open_flags, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST && name_missing && (flags & O_EXCL) == 0) continue;
      *error = errno == ENXIO && accept == Accept::kRegular ? ENOTSUP : errno;
      errno = *error;
      return -1;
    }
    fd = Finish(fd, flags, accept, error);
    errno = *error;
    return fd;
  }
  *error = EAGAIN;
  errno = *error;
  return -1;
}

}  // namespace

bool ResolveReplaceDestination(const std::string& path, std::string* target, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  bool exists = false;
  return Walk(path, Accept::kRegular, target, &exists, error);
}

int OpenRegularForWriting(const std::string& path, int flags, int* error, mode_t mode) {
  return OpenForWriting(path, flags, mode, Accept::kRegular, error);
}

int OpenUserDestinationForWriting(const std::string& path, int flags, int* error) {
  return OpenForWriting(path, flags, 0666, Accept::kUserNamed, error);
}

int OpenUserDestinationAnew(const std::string& path, std::string* target, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  // A name something else takes between the look and the open is looked at
  // again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string found;
    bool exists = false;
    if (!Walk(path, Accept::kUserNamed, &found, &exists, error)) {
      errno = *error;
      return -1;
    }
    struct stat st {};
    const bool there = exists && ::lstat(found.c_str(), &st) == 0;
    if (there && S_ISLNK(st.st_mode)) continue;
    if (there && !S_ISREG(st.st_mode)) {
      const int fd = OpenForWriting(found, 0, 0666, Accept::kUserNamed, error);
      if (fd < 0) return -1;
      // A regular file put there meanwhile is not written in place.
      if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        if (target != nullptr) *target = found;
        return fd;
      }
      ::close(fd);
      continue;
    }
    if (there && ::unlink(found.c_str()) != 0 && errno != ENOENT) {
      *error = errno;
      errno = *error;
      return -1;
    }
    int fd = -1;
    do {
      fd = ::open(found.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      if (target != nullptr) *target = found;
      *error = 0;
      return fd;
    }
    if (errno != EEXIST) {
      *error = errno;
      errno = *error;
      return -1;
    }
  }
  *error = EAGAIN;
  errno = *error;
  return -1;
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

bool CopyToRegularFile(const std::string& from, const std::string& to, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  // Not waiting on a FIFO at the source either.
  const int in = OpenRegularForReading(from, error);
  if (in < 0) {
    errno = *error;
    return false;
  }
  const int out = OpenRegularForWriting(to, O_TRUNC, error);
  if (out < 0) {
    ::close(in);
    errno = *error;
    return false;
  }
  *error = 0;
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) *error = errno;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && *error == 0;) {
      const ssize_t w = ::write(out, block + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) *error = w < 0 ? errno : EIO;
      else done += w;
    }
    if (*error != 0) break;
  }
  ::close(in);
  if (::close(out) != 0 && *error == 0) *error = errno;
  errno = *error;
  return *error == 0;
}

ReplacingWrite::~ReplacingWrite() { Discard(); }

void ReplacingWrite::Discard() {
  if (fd_ >= 0) ::close(fd_);
  if (!copy_.empty()) ::unlink(copy_.c_str());
  fd_ = -1;
  copy_.clear();
}

int ReplacingWrite::Open(const std::string& path, int* error, mode_t mode) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  Discard();
  target_.clear();
  bool exists = false;
  if (!Walk(path, Accept::kRegular, &target_, &exists, error)) {
    errno = *error;
    return -1;
  }
  const std::size_t slash = target_.rfind('/');
  std::string copy = target_.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
                     target_.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int fd = ::mkostemp(copy.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  fd_ = fd;
  copy_ = copy;
  // The permissions are set before a byte is written: the file replaced
  // keeps its own, a new one gets what the umask leaves of `mode`.
  struct stat st {};
  const mode_t permissions =
      exists && ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (mode & 0777 & ~CurrentUmask());
  if (::fchmod(fd_, permissions) != 0) {
    *error = errno;
    Discard();
    errno = *error;
    return -1;
  }
  *error = 0;
  return fd_;
}

bool ReplacingWrite::Commit(int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (fd_ < 0) {
    *error = EBADF;
    errno = *error;
    return false;
  }
  *error = 0;
  if (::fsync(fd_) != 0) *error = errno;
  if (::close(fd_) != 0 && *error == 0) *error = errno;
  fd_ = -1;
  if (*error == 0 && ::rename(copy_.c_str(), target_.c_str()) != 0) *error = errno;
  if (*error != 0) {
    const int failure = *error;
    Discard();
    errno = failure;
    return false;
  }
  copy_.clear();
  return true;
}

int OpenRegularForWritingSignalSafe(const char* path, int flags, mode_t mode) {
  if (path == nullptr || std::strlen(path) > PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  struct stat st {};
  const bool name_missing = ::lstat(path, &st) != 0 && errno == ENOENT;
  if (!name_missing && S_ISLNK(st.st_mode) && PlantedLink(path, st)) {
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
  fd = Finish(fd, flags, Accept::kRegular, &error);
  errno = error;
  return fd;
}

}  // namespace platform
