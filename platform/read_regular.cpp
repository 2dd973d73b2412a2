#include "platform/read_regular.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include "platform/own_files.h"

namespace platform {

namespace {

// Said once per path: a file read again and again (the INI) gives one line.
void SayNotRegular(const std::string& path, int error) {
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> lock(mutex);
  if (!said.insert(path).second) return;
  if (error == EAGAIN) {
    std::fprintf(stderr, "%s: %s was replaced while it was opened: not read\n", program_invocation_short_name,
                 path.c_str());
    return;
  }
  std::fprintf(stderr, "%s: %s is not a regular file (%s): not read\n", program_invocation_short_name,
               path.c_str(), error == EISDIR ? "a folder" : "a FIFO, a device or a socket");
}

int NotRegular(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP; }

// Lock-free, so that the crash handler's open may read it.
std::atomic<void (*)(const char*)> between_look_and_open{nullptr};
static_assert(std::atomic<void (*)(const char*)>::is_always_lock_free);

// The open itself, with system calls only: -1 with the reason in *error.
// The name is looked at first and only a regular file is opened: opening a
// device runs its driver (a serial line drops its modem lines on the close
// that follows), opening a FIFO wakes its writer. The user's own links are
// followed. What the open got must be what was looked at: a name swapped
// in between (EAGAIN) is refused, without waiting should it be a FIFO.
// *opened, when given, gets what the open got; `walked`, when given, is
// the file the name must still give.
int OpenRegular(const char* path, int* error, struct stat* opened = nullptr, const struct stat* walked = nullptr) {
  struct stat seen {};
  if (::stat(path, &seen) != 0) {
    *error = errno;
    return -1;
  }
  if (walked != nullptr && (seen.st_dev != walked->st_dev || seen.st_ino != walked->st_ino)) {
    *error = EAGAIN;
    return -1;
  }
  if (!S_ISREG(seen.st_mode)) {
    *error = NotRegular(seen);
    return -1;
  }
  if (void (*hook)(const char*) = between_look_and_open.load(std::memory_order_acquire)) hook(path);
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
  if (!S_ISREG(st.st_mode) || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
    *error = S_ISREG(st.st_mode) ? EAGAIN : NotRegular(st);
    ::close(fd);
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    *error = errno;
    ::close(fd);
    return -1;
  }
  if (opened != nullptr) *opened = st;
  *error = 0;
  return fd;
}

// The file the path names, found part by part as the system finds it, each
// link followed only when it is the user's own or the superuser's: true with
// the file in *found; false with the reason (EACCES for another user's
// link, ELOOP past 40 links).
bool WalkTrustedLinks(const std::string& path, struct stat* found, int* error) {
  constexpr int kMaxLinks = 40;
  const uid_t user = ::geteuid();
  std::string reached = path[0] == '/' ? "" : ".";
  std::string rest = path;
  int links = 0;
  *found = {};
  if (::lstat(reached.empty() ? "/" : reached.c_str(), found) != 0) {
    *error = errno;
    return false;
  }
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string part = rest.substr(0, slash);
    rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (!S_ISDIR(found->st_mode)) {
      *error = ENOTDIR;
      return false;
    }
    const std::string next = reached + "/" + part;
    if (::lstat(next.c_str(), found) != 0) {
      *error = errno;
      return false;
    }
    if (!S_ISLNK(found->st_mode)) {
      reached = next;
      continue;
    }
    if (found->st_uid != user && found->st_uid != 0) {
      *error = EACCES;
      return false;
    }
    if (++links > kMaxLinks) {
      *error = ELOOP;
      return false;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      *error = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    target.resize(static_cast<std::size_t>(n));
    // A relative link goes on from the folder holding it.
    if (target[0] == '/') reached.clear();
    rest = rest.empty() ? target : target + "/" + rest;
    if (::lstat(reached.empty() ? "/" : reached.c_str(), found) != 0) {
      *error = errno;
      return false;
    }
  }
  return true;
}

}  // namespace

int OpenRegularForReading(const std::string& path, int* error, LinksFollowed links) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = 0;
  if (path.empty() || path.find('\0') != std::string::npos) {
    *error = ENOENT;
    return -1;
  }
  // Through links it may follow only: the open must then give the file the
  // walk found, whatever was put on the way meanwhile.
  struct stat walked {};
  if (links == LinksFollowed::kTrusted && !WalkTrustedLinks(path, &walked, error)) return -1;
  struct stat opened {};
  const int fd = OpenRegular(path.c_str(), error, &opened, links == LinksFollowed::kTrusted ? &walked : nullptr);
  if (fd < 0 && (*error == ENOTSUP || *error == EISDIR || *error == EAGAIN)) SayNotRegular(path, *error);
  if (fd >= 0) RecordOwnFile(opened, path);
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

void SetBetweenLookAndOpenForTests(void (*hook)(const char* path)) {
  between_look_and_open.store(hook, std::memory_order_release);
}

int OpenFolderHandle(const std::string& path, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  *error = fd < 0 ? errno : 0;
  errno = *error;
  return fd;
}

int OpenEntryHandle(int folder_fd, const char* name, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  int fd = -1;
  do {
    fd = ::openat(folder_fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  *error = fd < 0 ? errno : 0;
  errno = *error;
  return fd;
}

int OpenFolderListing(int folder_fd, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  int fd = -1;
  do {
    fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  *error = fd < 0 ? errno : 0;
  errno = *error;
  return fd;
}

}  // namespace platform
