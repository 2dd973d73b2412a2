#include "platform/replace_destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

bool ResolveReplaceDestination(const std::string& path, std::string* target, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = 0;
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
    if (S_ISREG(st.st_mode)) break;
    if (!S_ISLNK(st.st_mode)) {
      *error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
      return false;
    }
    if (links >= kMaxLinks) {
      *error = ELOOP;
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

int OpenRegularForWriting(const std::string& path, int flags, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  std::string target;
  if (!ResolveReplaceDestination(path, &target, error)) return -1;
  // Not following a link and not waiting: a link, FIFO or device put there
  // since the look is refused instead of being followed, waited on or written.
  const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
  int fd = -1;
  do {
    fd = ::open(target.c_str(), mode | (flags & (O_TRUNC | O_APPEND)), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A FIFO without a reader, or a link, that appeared meanwhile.
    *error = errno == ENXIO || errno == ELOOP ? ENOTSUP : errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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

}  // namespace platform
