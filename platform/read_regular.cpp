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

#include "platform/door_notices.h"
#include "platform/door_walk.h"
#include "platform/own_files.h"

namespace platform {

namespace {

// Said once per path: a file read again and again (the INI) gives one line.
void SayNotRegular(const std::string& path, int error) {
  static std::mutex mutex;
  static std::set<std::string> said;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!said.insert(path).second) return;
  }
  DoorNotice notice;
  notice.path = path;
  notice.kind = error == EAGAIN   ? DoorNotice::Kind::kReplacedNotRead
                : error == EISDIR ? DoorNotice::Kind::kFolderNotRead
                                  : DoorNotice::Kind::kNotRegularNotRead;
  TellDoorNotice(notice);
}

int NotRegular(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP; }

// Lock-free, so that the crash handler's open may read it.
std::atomic<void (*)(const char*)> between_look_and_open{nullptr};
static_assert(std::atomic<void (*)(const char*)>::is_always_lock_free);

// The name `name` of the folder `folder` opened without waiting (with
// `no_link`, never through a link: one met there is a name swapped), which
// must give the regular file looked at (`seen`), and made blocking. System
// calls only: -1 with the reason in *error; *opened, when given, gets what
// the open got.
int OpenSeen(int folder, const char* name, bool no_link, const struct stat& seen, const char* path, int* error,
             struct stat* opened) {
  if (void (*hook)(const char*) = between_look_and_open.load(std::memory_order_acquire)) hook(path);
  int fd = -1;
  do {
    fd = no_link ? ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW)
                 : ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = errno == ELOOP && no_link ? EAGAIN : errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = errno;
    ::close(fd);
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (!S_ISREG(st.st_mode) || !door::SameFile(st, seen)) {
    *error = S_ISREG(st.st_mode) ? EAGAIN : NotRegular(st);
  } else if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    *error = errno;
  } else {
    if (opened != nullptr) *opened = st;
    *error = 0;
    return fd;
  }
  ::close(fd);
  return -1;
}

// The open itself, with system calls only: -1 with the reason in *error.
// The name is looked at first and only a regular file is opened: opening a
// device runs its driver (a serial line drops its modem lines on the close
// that follows), opening a FIFO wakes its writer. The user's own links are
// followed. What the open got must be what was looked at: a name swapped
// in between (EAGAIN) is refused, without waiting should it be a FIFO.
// *opened, when given, gets what the open got.
int OpenRegular(const char* path, int* error, struct stat* opened = nullptr) {
  struct stat seen {};
  if (::stat(path, &seen) != 0) {
    *error = errno;
    return -1;
  }
  if (!S_ISREG(seen.st_mode)) {
    *error = NotRegular(seen);
    return -1;
  }
  return OpenSeen(AT_FDCWD, path, false, seen, path, error, opened);
}

// The open of the file a walk found, in the folder it holds and never
// through a link: it must give the very file found.
int OpenFound(const door::Place& place, const std::string& path, int* error, struct stat* opened) {
  return OpenSeen(place.folder, place.name.c_str(), true, place.st, path.c_str(), error, opened);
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
  // Through links it may follow only, walked as the doors walk: the file is
  // then opened in the folder the walk holds, whatever was put on the way
  // meanwhile. A name the program keeps follows only the user's links to
  // the user's files, and one in the program's own folders no link of
  // another user's.
  door::WalkOptions options;
  options.reading = true;
  if (links == LinksFollowed::kTrusted || IsInOwnFolder(path)) options.links = door::Links::kTrusted;
  if (IsKeptName(path)) options.links = door::Links::kOwnName;
  struct stat opened {};
  int fd = -1;
  if (options.links == door::Links::kAsTheSystem) {
    fd = OpenRegular(path.c_str(), error, &opened);
  } else {
    door::Place place;
    door::WalkFailure failure;
    // A file its owner may not write is read all the same.
    if (!door::WalkToFile(path, door::Accept::kRegular, &place, error, options, &failure) && !place.read_only) {
      door::SayWhenLeft(path, options, *error, failure);
    } else if (!place.exists && !place.read_only) {
      *error = ENOENT;
    } else {
      fd = OpenFound(place, path, error, &opened);
    }
  }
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

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char here[PATH_MAX];
  if (::getcwd(here, sizeof here) == nullptr || here[0] != '/') return path;
  return std::string(here) + (here[1] == '\0' ? "" : "/") + path;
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
