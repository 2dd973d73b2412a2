/*
 * Opens or makes files and sockets for writing, with failures reported as -1 or null and the
 * reason in errno. The ordinary opens and the work files go through the door functions, the latter
 * made in a folder held by descriptor. The variant for crash handlers works on the path itself
 * with a stack buffer and system calls, and turns to the door functions only to judge a link and
 * to finish the descriptor.
 */
#include "platform/open_for_writing.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/door_walk.h"
#include "platform/own_files.h"

namespace platform {

int OpenRegularForWriting(const std::string& path, int flags, int* error, mode_t mode, std::string* own) {
  return door::OpenForWriting(path, flags, mode, door::Accept::kRegular, error, own);
}

std::FILE* OpenRegularFileForWriting(const std::string& path, const char* mode, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  int flags = 0;
  // The mode becomes open flags, as the descriptor must suit the string fdopen gets later: "a+"
  // gives O_APPEND and O_RDWR, "wb" just O_TRUNC.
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
                   std::string* path, int* error, bool folder_made) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  const std::string where = folder.empty() ? "." : folder;
  const int held = door::WalkToFolder(where, error, door::OwnNameOptions(where));
  if (held < 0) {
    errno = *error;
    return -1;
  }
  std::string name;
  const int fd = door::MakeUnique(held, prefix, suffix, folder_made ? S_IFDIR | 0700 : 0600, &name, error);
  if (fd >= 0) {
    *path = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
    // RecordOwnFile passes over what is not a regular file, so a made folder is noted only by its
    // place. That place is keyed by the identity of the folder it is in, so held must still be
    // open here.
    struct stat st {};
    if (::fstat(fd, &st) == 0) RecordOwnFile(st, *path);
    RecordOwnPlace(held, name, *path);
  }
  ::close(held);
  errno = *error;
  return fd;
}

int MakeBoundSocket(const std::string& path, mode_t mode, struct stat* file) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  // The terminating null must fit too, so a path exactly as long as sun_path is already refused.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // The file takes the socket's own mode as it is made.
  if (::fchmod(fd, mode) != 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::lstat(path.c_str(), file) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

namespace {

// A folder of the user's alone, made so when missing (system calls only).
bool PrivateFolder(const char* folder) {
  ::mkdir(folder, 0700);
  // The result of mkdir is not needed: whatever now stands at the name is judged, and with lstat a
  // link to a folder does not pass.
  struct stat st {};
  return ::lstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// Makes the folders missing on the way to the file the path names, as
// `folders` asks (system calls only; the path at most PATH_MAX). False,
// with errno, when a folder that must be private is not.
bool MakeFoldersOnTheWay(const char* path, FoldersOnTheWay folders) {
  char part[PATH_MAX + 1];
  const std::size_t n = std::strlen(path);
  std::memcpy(part, path, n + 1);
  // The file's folder ends at `end`, the one above it at `above`.
  std::size_t end = n;
  while (end > 0 && part[end - 1] != '/') --end;
  while (end > 1 && part[end - 1] == '/') --end;
  std::size_t above = end;
  while (above > 0 && part[above - 1] != '/') --above;
  while (above > 1 && part[above - 1] == '/') --above;
  const bool private_ones = folders == FoldersOnTheWay::kMadePrivate;
  // A private folder needs one above it that is not the root.
  if (private_ones && (end <= 1 || above <= 1)) {
    errno = EACCES;
    return false;
  }
  // Cuts the path at the end of each folder, top down. For /tmp/a/b/f, end is 8 and above is 6, so
  // the cuts give /tmp, /tmp/a and /tmp/a/b; with kMadePrivate only the last two are made and
  // checked, and /tmp must already stand. With kMade a failed mkdir is passed over and shows at
  // the open.
  for (std::size_t i = 1; i <= end; ++i) {
    if (i < end && (part[i] != '/' || part[i - 1] == '/')) continue;
    const char kept = part[i];
    part[i] = '\0';
    bool made = true;
    if (private_ones && (i == end || i == above)) {
      made = PrivateFolder(part);
    } else if (!private_ones) {
      ::mkdir(part, 0777);
    }
    part[i] = kept;
    if (!made) {
      errno = EACCES;
      return false;
    }
  }
  return true;
}

}  // namespace

int OpenRegularForWritingSignalSafe(const char* path, int flags, mode_t mode, FoldersOnTheWay folders) {
  if (path == nullptr || std::strlen(path) > PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  if (folders != FoldersOnTheWay::kFound && !MakeFoldersOnTheWay(path, folders)) return -1;
  struct stat st {};
  // A missing name is later opened with O_EXCL, so that whatever appears there in between, a link
  // included, fails with EEXIST instead of being opened.
  const bool name_missing = ::lstat(path, &st) != 0 && errno == ENOENT;
  if (!name_missing && S_ISLNK(st.st_mode) && door::PlantedLink(path, st)) {
    errno = EACCES;
    return -1;
  }
  // O_TRUNC is kept out of the open and reaches Finish with the flags, so the open itself empties
  // nothing. O_NONBLOCK makes a FIFO without a reader fail with ENXIO instead of holding up the
  // handler.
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
