#include "platform/replace_destination.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/own_files.h"
#include "platform/read_regular.h"
#include "platform/reserve_room.h"

namespace platform {

namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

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

// A folder anybody may add names to, but only their owners remove: the
// shared temporary folders.
bool SharedSticky(const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// A link another user left in a sticky world-writable folder: the kernel
// refuses to follow it there when fs.protected_symlinks is on; this holds
// whatever the setting. The folder's owner may leave links for others.
bool PlantedLink(const struct stat& link, const struct stat& folder) {
  return SharedSticky(folder) && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

// The same for a crash handler, the folder found from the link's path;
// `link` has at most PATH_MAX bytes.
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
  return PlantedLink(st, f);
}

// A folder another user made in a sticky world-writable folder: whatever it
// holds (a link to the user's file, a FIFO) is that user's to put there, so
// nothing is written through it, as the kernel's guards refuse to follow
// such a user's links. The user's own folders, and the superuser's, are
// written in as anywhere.
bool ForeignFolder(const struct stat& folder, const struct stat& sticky) {
  return SharedSticky(sticky) && folder.st_uid != ::geteuid() && folder.st_uid != 0;
}

// A regular file its owner may not write is not written, whoever runs the
// program: the owner's own mode bits say the file is to stay as it is.
bool ReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

bool Accepted(const struct stat& st, Accept accept, int* error) {
  if (S_ISREG(st.st_mode)) return true;
  if (accept == Accept::kUserNamed && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) return true;
  *error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What a walk found at the end of a path: the folder that holds the file,
// by a handle (none when a folder on the way is missing), the file's name in
// it, and the path that names it.
struct Place {
  Place() = default;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place() { Close(); }
  void Close() {
    if (folder >= 0) ::close(folder);
    folder = -1;
  }
  int folder = -1;
  std::string name;
  std::string target;
  bool exists = false;  // false: a new file
  struct stat st {};    // the file, when it exists
  bool read_only = false;  // refused as a regular file its owner may not write
};

// What the link `name` of the folder says; false with the reason.
bool ReadLinkAt(int folder, const std::string& name, const struct stat& st, std::string* named, int* error) {
  std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
  for (;;) {
    const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    if (n < 0) {
      *error = errno;
      return false;
    }
    if (static_cast<std::size_t>(n) < buffer.size()) {
      named->assign(buffer.data(), static_cast<std::size_t>(n));
      return true;
    }
    // The link grew since it was looked at.
    if (buffer.size() > 65536) {
      *error = ENAMETOOLONG;
      return false;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Walks the path part by part from a folder handle, each part looked at
// where it stands without following it, and the links followed by hand to
// the file they name: a link another user planted in a sticky
// world-writable folder, at any part, is refused (EACCES), as is a FIFO or a
// device there that is not the user's, and a folder there of another user's
// is not gone into (EACCES). Says what stands at the end: refused
// with the reason for what `accept` does not take and for a regular file its
// owner may not write (EACCES, *place->read_only); a missing file is a new
// one, in the folder held, or, when a folder on the way is missing, in none.
bool Walk(const std::string& path, Accept accept, Place* place, int* error) {
  *error = 0;
  place->Close();
  place->exists = false;
  place->read_only = false;
  if (path.empty()) {
    *error = ENOENT;
    return false;
  }
  // A name the system would refuse to open is refused as it refuses it,
  // not as a folder on the way that is missing.
  if (path.size() >= PATH_MAX) {
    *error = ENAMETOOLONG;
    return false;
  }
  // A relative name is judged as the path it stands for: the current
  // folder is walked to from the root like any other, so that one of
  // another user's in a shared folder, or a link planted on the way to it,
  // is refused as it would be named in full. A current folder whose path
  // cannot be told (removed) is the only one taken as it is.
  std::string rest = path;  // what is left to walk
  if (rest[0] != '/') {
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) != nullptr && here[0] == '/') {
      rest = std::string(here) + "/" + rest;
      if (rest.size() >= PATH_MAX) {
        *error = ENAMETOOLONG;
        return false;
      }
    }
  }
  std::string done;         // the path of the folder held, ending in '/', or empty for the working one
  int links = 0;
  auto start = [&](bool root) {
    place->Close();
    place->folder = OpenFolderHandle(root ? "/" : ".", error);
    done = root ? "/" : "";
    return place->folder >= 0;
  };
  if (!start(rest[0] == '/')) return false;
  for (;;) {
    std::size_t begin = rest.find_first_not_of('/');
    if (begin == std::string::npos) {
      *error = EISDIR;  // the path names a folder
      return false;
    }
    const std::size_t slash = rest.find('/', begin);
    const bool last = slash == std::string::npos;
    const std::string part = rest.substr(begin, last ? std::string::npos : slash - begin);
    rest = last ? std::string() : rest.substr(slash);
    struct stat st {};
    if (::fstatat(place->folder, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        *error = errno;
        return false;
      }
      // A new file, or the missing file a dangling link names.
      place->target = done + part + rest;
      place->name = part;
      if (!last) place->Close();
      return true;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) {
        *error = ELOOP;
        return false;
      }
      struct stat folder {};
      if (::fstat(place->folder, &folder) != 0) {
        *error = errno;
        return false;
      }
      if (PlantedLink(st, folder)) {
        *error = EACCES;
        return false;
      }
      std::string named;
      if (!ReadLinkAt(place->folder, part, st, &named, error)) return false;
      if (named.empty()) {
        *error = ENOENT;
        return false;
      }
      rest = named + rest;
      if (named[0] == '/' && !start(true)) return false;
      continue;
    }
    if (last) {
      if (!Accepted(st, accept, error)) return false;
      struct stat folder {};
      if (::fstat(place->folder, &folder) != 0) {
        *error = errno;
        return false;
      }
      // A FIFO or a device another user made in a shared folder may be
      // waiting there for what the user's run writes.
      if (!S_ISREG(st.st_mode) && SharedSticky(folder) && st.st_uid != ::geteuid()) {
        *error = EACCES;
        return false;
      }
      place->st = st;
      place->name = part;
      place->target = done + part;
      if (ReadOnly(st)) {
        place->read_only = true;
        *error = EACCES;
        return false;
      }
      place->exists = true;
      return true;
    }
    if (!S_ISDIR(st.st_mode)) {
      *error = ENOTDIR;
      return false;
    }
    if (part != "." && part != "..") {
      struct stat folder {};
      if (::fstat(place->folder, &folder) != 0) {
        *error = errno;
        return false;
      }
      if (ForeignFolder(st, folder)) {
        *error = EACCES;
        return false;
      }
    }
    // The folder looked at, never what was put in its place since.
    const int next = OpenEntryHandle(place->folder, part.c_str(), error);
    if (next < 0) return false;
    struct stat opened {};
    if (::fstat(next, &opened) != 0 || !S_ISDIR(opened.st_mode) || !SameFile(opened, st)) {
      ::close(next);
      *error = EAGAIN;
      return false;
    }
    place->Close();
    place->folder = next;
    done += part + "/";
  }
}

// The descriptor opened without waiting is checked for what it is, emptied
// when asked, and made blocking; -1 (closed) with the reason otherwise. A
// file found there rather than made anew must be one its owner may write.
int Finish(int fd, int flags, Accept accept, bool made, int* error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = errno;
  } else if (!made && ReadOnly(st)) {
    *error = EACCES;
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

// Opens what the walk found, in the folder it holds, never following a
// link: -1 with the reason, EAGAIN when something else took the name since.
int OpenFound(const Place& place, int flags, mode_t mode, Accept accept, int* error) {
  if (place.folder < 0) {
    *error = ENOENT;
    return -1;
  }
  // Not waiting: a FIFO nobody reads fails at once. A name that was missing
  // is made anew: what appears there meanwhile is not written.
  int open_flags = ((flags & O_RDWR) != 0 ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                   O_NOFOLLOW | (flags & O_APPEND);
  if (!place.exists || (flags & O_EXCL) != 0) open_flags |= O_EXCL;
  int fd = -1;
  do {
    fd = ::openat(place.folder, place.name.c_str(), open_flags, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if ((errno == EEXIST && !place.exists && (flags & O_EXCL) == 0) || errno == ELOOP) {
      *error = EAGAIN;
    } else {
      *error = errno == ENXIO && accept == Accept::kRegular ? ENOTSUP : errno;
    }
    return -1;
  }
  struct stat st {};
  if (place.exists && (::fstat(fd, &st) != 0 || !SameFile(st, place.st))) {
    ::close(fd);
    *error = EAGAIN;
    return -1;
  }
  return Finish(fd, flags, accept, !place.exists, error);
}

int OpenForWriting(const std::string& path, int flags, mode_t mode, Accept accept, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  // A name that changes between the look and the open is looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Place place;
    if (!Walk(path, accept, &place, error)) {
      errno = *error;
      return -1;
    }
    const int fd = OpenFound(place, flags, mode, accept, error);
    if (fd < 0 && *error == EAGAIN) continue;
    // The program's own file, by what it is and by its name: a name the
    // user gives for a destination of its own is not one.
    struct stat st {};
    if (fd >= 0 && accept == Accept::kRegular && ::fstat(fd, &st) == 0) {
      RecordOwnFile(st, path);
      RecordOwnPlace(place.folder, place.name, path);
    }
    errno = *error;
    return fd;
  }
  *error = EAGAIN;
  errno = *error;
  return -1;
}

// Gives the new copy what the file it replaces has, before it takes the
// name, so that nothing ever stands there wider than before: the group
// (and the owner, for the superuser), every extended attribute (the ACL
// among them) and the permission bits. A group the user may not give (one
// the user is not in) is left as the copy got it, and the copy's group gets
// none of the old group's bits: narrower, never wider. 0 or the reason.
int CarryAttributes(int copy, const Place& place) {
  int error = 0;
  const int entry = OpenEntryHandle(place.folder, place.name.c_str(), &error);
  if (entry < 0) return error;
  struct stat st {};
  if (::fstat(entry, &st) != 0 || !SameFile(st, place.st)) {
    ::close(entry);
    return EAGAIN;  // something else took the name since
  }
  // The file itself through its handle, not its name again.
  const std::string file = "/proc/self/fd/" + std::to_string(entry);
  // The owner first: what the user cannot give decides where the write goes.
  if (::geteuid() == 0 && ::fchown(copy, st.st_uid, static_cast<gid_t>(-1)) != 0) error = errno;
  mode_t keep = 07777;
  if (error == 0 && ::fchown(copy, static_cast<uid_t>(-1), st.st_gid) != 0) {
    // EINVAL: a group this user namespace does not map.
    if (errno == EPERM || errno == EINVAL) {
      keep &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
    } else {
      error = errno;
    }
  }
  std::vector<char> names;
  for (int attempt = 0; error == 0; ++attempt) {
    const ssize_t size = ::listxattr(file.c_str(), nullptr, 0);
    if (size < 0) {
      if (errno != ENOTSUP) error = errno;
      names.clear();
      break;
    }
    names.resize(static_cast<std::size_t>(size));
    const ssize_t n = size == 0 ? 0 : ::listxattr(file.c_str(), names.data(), names.size());
    if (n >= 0) {
      names.resize(static_cast<std::size_t>(n));
      break;
    }
    if (errno != ERANGE || attempt == 3) error = errno;  // the list grew meanwhile
  }
  std::vector<char> value;
  for (std::size_t at = 0; error == 0 && at < names.size();) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    for (int attempt = 0;; ++attempt) {
      const ssize_t size = ::getxattr(file.c_str(), name, nullptr, 0);
      if (size < 0) {
        if (errno != ENODATA) error = errno;  // one removed meanwhile is gone
        break;
      }
      value.resize(static_cast<std::size_t>(size) + 1);
      const ssize_t n = ::getxattr(file.c_str(), name, value.data(), value.size());
      if (n >= 0) {
        if (::fsetxattr(copy, name, value.data(), static_cast<std::size_t>(n), 0) != 0) error = errno;
        break;
      }
      if (errno != ERANGE || attempt == 3) {
        if (errno != ENODATA) error = errno;
        break;
      }
    }
  }
  ::close(entry);
  // Last: a change of owner clears the set-id bits, and an ACL sets the
  // group's bits as its mask.
  if (error == 0 && ::fchmod(copy, st.st_mode & keep) != 0) error = errno;
  return error;
}

// Whether a copy cannot stand in the file's place with what the file has,
// so that the file is written over in place instead, as editors do: a file
// of another owner (only the superuser gives a file away), a folder the user
// may not add to, or an attribute only a privilege sets.
bool WriteInPlace(const Place& place, int error) {
  if (!place.exists || !S_ISREG(place.st.st_mode)) return false;
  if (error == 0) return ::geteuid() != 0 && place.st.st_uid != ::geteuid();
  return error == EPERM || error == EACCES;
}

// A new copy made beside what the walk found, with that file's attributes
// or, for a new file, `mode` less the umask: its descriptor (for reading and
// writing, close-on-exec) and its name in the folder, or -1 with the reason.
int MakeCopy(const Place& place, mode_t mode, std::string* copy, int* error) {
  if (place.folder < 0) {
    *error = ENOENT;
    return -1;
  }
  if (WriteInPlace(place, 0)) {
    *error = EPERM;
    return -1;
  }
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<unsigned> counter{0};
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
      const unsigned long long mixed =
          (static_cast<unsigned long long>(::getpid()) << 20) ^ counter.fetch_add(1) ^
          static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
      for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(mixed >> (8 * i));
    }
    *copy = "." + place.name + ".";
    for (unsigned char r : random) copy->push_back(kLetters[r % (sizeof kLetters - 1)]);
    do {
      fd = ::openat(place.folder, copy->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = errno;
    copy->clear();
    return -1;
  }
  *error = place.exists ? CarryAttributes(fd, place)
                        : (::fchmod(fd, mode & 0777 & ~CurrentUmask()) == 0 ? 0 : errno);
  if (*error != 0) {
    ::close(fd);
    ::unlinkat(place.folder, copy->c_str(), 0);
    copy->clear();
    return -1;
  }
  return fd;
}

// Whether the name still holds what the walk found (or nothing, for a new
// file): a copy is never renamed over anything else that took it.
bool StillThere(const Place& place) {
  struct stat st {};
  if (::fstatat(place.folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return place.exists && SameFile(st, place.st);
}

// Writes all n bytes, through interruptions: 0, or the reason they were not.
int WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

// Copies what `in` holds from where it stands to its end into `out`: 0, or
// the reason it was not.
int CopyBytes(int in, int out) {
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : 0;
    const int error = WriteAll(out, block, static_cast<std::size_t>(n));
    if (error != 0) return error;
  }
}

// Puts the bytes of a copy made in memory over the file itself, for a
// write in place: room for what the copy adds is held before a byte is
// written (on a file system that holds none, written and taken back; past
// the file size limit, refused), so that a full disk leaves the file as it
// was; then the copy's permission bits go where narrower (a file made
// private). 0, or the reason.
int WriteOver(int file, int copy, const struct stat& found) {
  struct stat st {};
  struct stat now {};
  if (::fstat(copy, &st) != 0 || ::fstat(file, &now) != 0) return errno;
  if (st.st_size > now.st_size) {
    const int error = ReserveRoomAfterEnd(file, now.st_size, st.st_size - now.st_size, RoomUse::kWrittenOver);
    if (error != 0) return error;
  }
  // Until a byte of the copy is written, a failure leaves the file as it was.
  const auto as_it_was = [&](int error) {
    while (::ftruncate(file, now.st_size) != 0 && errno == EINTR) {
    }
    return error;
  };
  const mode_t narrower = found.st_mode & st.st_mode & 07777;
  if (narrower != (found.st_mode & 07777) && ::fchmod(file, narrower) != 0) return as_it_was(errno);
  if (::lseek(copy, 0, SEEK_SET) != 0 || ::lseek(file, 0, SEEK_SET) != 0) return as_it_was(errno);
  int error = CopyBytes(copy, file);
  if (error == 0 && ::ftruncate(file, st.st_size) != 0) error = errno;
  if (error == 0 && ::fsync(file) != 0) error = errno;
  return error;
}

}  // namespace

bool ResolveReplaceDestination(const std::string& path, std::string* target, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  Place place;
  if (!Walk(path, Accept::kRegular, &place, error)) return false;
  if (target != nullptr) *target = place.target;
  return true;
}

bool IsReadOnlyFile(const std::string& path) {
  Place place;
  int error = 0;
  return !Walk(path, Accept::kRegular, &place, &error) && place.read_only;
}


namespace {

std::atomic<void (*)(const char*)> before_mode_change{nullptr};

// The path made absolute from the working folder, so that a relative name
// is judged as the path it stands for: false with the reason.
bool Absolute(const std::string& path, std::string* absolute, int* error) {
  if (path.empty()) {
    *error = ENOENT;
    return false;
  }
  if (path[0] == '/') {
    *absolute = path;
  } else {
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) == nullptr) {
      *error = errno;
      return false;
    }
    *absolute = std::string(here) + "/" + path;
  }
  if (absolute->size() >= PATH_MAX) {
    *error = ENAMETOOLONG;
    return false;
  }
  return true;
}

// Walks to the folder the path names from the root, each part looked at
// where it stands and judged as Walk judges it (a link another user planted
// in a sticky world-writable folder refused, the user's own followed by
// hand, a folder another user made there not gone into: EACCES, *owner
// telling whose). With `made`, a missing folder is made in the folder held
// and recorded there (its parent's handle and name), then looked at again
// as any folder. The folder's handle, or -1 with the reason and, in
// *failed, the folder refused or not made.
int WalkToFolder(const std::string& path, std::vector<std::pair<int, std::string>>* made, std::string* failed,
                 uid_t* owner, int* error, int from = -1, const std::string& from_path = std::string(),
                 std::unordered_map<std::string, std::pair<int, int>>* judged = nullptr) {
  *error = 0;
  *owner = static_cast<uid_t>(-1);
  std::string rest;
  if (!Absolute(path, &rest, error)) {
    *failed = path;
    return -1;
  }
  std::string done = "/";
  int folder = -1;
  if (from >= 0 && !from_path.empty() && from_path.back() == '/' && rest.compare(0, from_path.size(), from_path) == 0) {
    // From a folder already judged on the way: only what follows it is walked.
    folder = ::fcntl(from, F_DUPFD_CLOEXEC, 0);
    if (folder >= 0) {
      done = from_path;
      rest.erase(0, from_path.size());
    }
  }
  if (folder < 0) folder = OpenFolderHandle("/", error);
  if (folder < 0) {
    *failed = done;
    return -1;
  }
  int links = 0;
  int races = 0;
  const auto fail = [&](int reason, const std::string& where, uid_t whose) {
    ::close(folder);
    *error = reason;
    *failed = where;
    *owner = whose;
    return -1;
  };
  const auto not_mine = [](const struct stat& st) { return st.st_uid != ::geteuid() ? st.st_uid : static_cast<uid_t>(-1); };
  for (;;) {
    const std::size_t begin = rest.find_first_not_of('/');
    if (begin == std::string::npos) return folder;
    const std::size_t slash = rest.find('/', begin);
    const std::string part = rest.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    const std::string here = done + part;
    struct stat st {};
    if (::fstatat(folder, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return fail(errno, here, static_cast<uid_t>(-1));
      if (made == nullptr) {
        // Whose folder lacks it: for a refusal to say whose it is.
        struct stat parent {};
        return fail(ENOENT, here, ::fstat(folder, &parent) == 0 ? not_mine(parent) : static_cast<uid_t>(-1));
      }
      if (::mkdirat(folder, part.c_str(), 0777) != 0) {
        const int reason = errno;
        if (reason == EEXIST && ++races < 3) {
          rest = "/" + part + rest;  // something else made it meanwhile: looked at as it is
          continue;
        }
        struct stat parent {};
        const uid_t whose = (reason == EACCES || reason == EPERM) && ::fstat(folder, &parent) == 0
                                ? not_mine(parent) : static_cast<uid_t>(-1);
        return fail(reason, here, whose);
      }
      const int parent = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
      if (parent < 0) return fail(errno, here, static_cast<uid_t>(-1));
      made->emplace_back(parent, part);
      rest = "/" + part + rest;  // judged as any folder before it is gone into
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat holder {};
      if (++links > kMaxLinks) return fail(ELOOP, here, static_cast<uid_t>(-1));
      if (::fstat(folder, &holder) != 0) return fail(errno, here, static_cast<uid_t>(-1));
      if (PlantedLink(st, holder)) return fail(EACCES, here, st.st_uid);
      std::string named;
      int reason = 0;
      if (!ReadLinkAt(folder, part, st, &named, &reason)) return fail(reason, here, static_cast<uid_t>(-1));
      if (named.empty()) return fail(ENOENT, here, static_cast<uid_t>(-1));
      rest = named + rest;
      if (named[0] == '/') {
        ::close(folder);
        folder = OpenFolderHandle("/", error);
        done = "/";
        if (folder < 0) {
          *failed = done;
          return -1;
        }
      }
      continue;
    }
    if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR, here, static_cast<uid_t>(-1));
    if (part != "." && part != "..") {
      struct stat holder {};
      if (::fstat(folder, &holder) != 0) return fail(errno, here, static_cast<uid_t>(-1));
      if (ForeignFolder(st, holder)) return fail(EACCES, here, st.st_uid);
    }
    int reason = 0;
    const int next = OpenEntryHandle(folder, part.c_str(), &reason);
    if (next < 0) return fail(reason, here, static_cast<uid_t>(-1));
    struct stat opened {};
    if (::fstat(next, &opened) != 0 || !S_ISDIR(opened.st_mode) || !SameFile(opened, st)) {
      ::close(next);
      return fail(EAGAIN, here, static_cast<uid_t>(-1));
    }
    ::close(folder);
    folder = next;
    done = here + "/";
    // A folder on the way, judged: kept for the next walk that passes it.
    if (judged != nullptr && rest.find_first_not_of('/') != std::string::npos && judged->count(done) == 0) {
      const int kept = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
      if (kept >= 0) judged->emplace(done, std::make_pair(kept, 0));
    }
  }
}

// Gives the owner write permission on the read-only regular file `st` found
// at `name` in the folder, through a handle on the very file found, never by
// its name again. 0 or the reason: EPERM for another user's file, EAGAIN
// when something else took the name since.
int ClearAt(int folder, const std::string& name, const std::string& path, const struct stat& found) {
  if (found.st_uid != ::geteuid()) return EPERM;
  int error = 0;
  const int entry = OpenEntryHandle(folder, name.c_str(), &error);
  if (entry < 0) return error;
  struct stat st {};
  if (::fstat(entry, &st) != 0) {
    error = errno;
  } else if (!SameFile(st, found) || !S_ISREG(st.st_mode)) {
    error = EAGAIN;  // something else took the name since
  } else {
    if (auto hook = before_mode_change.load(std::memory_order_acquire)) hook(path.c_str());
    // The file the handle holds: its /proc entry leads to the inode held,
    // whatever stands at the name now.
    const std::string file = "/proc/self/fd/" + std::to_string(entry);
    error = ::chmod(file.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0 ? 0 : errno;
  }
  ::close(entry);
  return error;
}

// Clears the read-only files of the folder held (readable) and, `depth`
// levels down, of its subfolders.
void ClearTree(int folder, const std::string& path, int depth,
               const std::function<void(const std::string&, int)>& report) {
  const int listing = OpenFolderListing(folder, nullptr);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  struct stat holder {};
  const bool held = ::fstat(folder, &holder) == 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string file = path + name;
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (S_ISDIR(st.st_mode)) {
      if (depth <= 0 || !held || ForeignFolder(st, holder)) continue;
      const int sub = OpenEntryHandle(folder, name.c_str(), nullptr);
      if (sub < 0) continue;
      // The folder looked at, never what was put in its place since.
      struct stat opened {};
      if (::fstat(sub, &opened) == 0 && S_ISDIR(opened.st_mode) && SameFile(opened, st)) {
        ClearTree(sub, file + "/", depth - 1, report);
      }
      ::close(sub);
      continue;
    }
    if (!ReadOnly(st)) continue;  // a link, no regular file, or one its owner may write
    report(file, ClearAt(folder, name, file, st));
  }
  ::closedir(dir);
}

}  // namespace

JudgedFolders::~JudgedFolders() {
  for (const auto& [path, held] : folders_) {
    if (held.first >= 0) ::close(held.first);
  }
}

int JudgedFolders::Folder(const std::string& folder, int* error) {
  const auto found = folders_.find(folder);
  if (found != folders_.end()) {
    *error = found->second.second;
    return found->second.first;
  }
  // The nearest folder above it judged already is walked from: each folder
  // on the way is judged once for the whole scan.
  int from = -1;
  std::string from_path;
  if (!folder.empty() && folder[0] == '/') {
    for (std::size_t slash = folder.rfind('/', folder.size() - 2); slash != std::string::npos && from < 0;
         slash = slash == 0 ? std::string::npos : folder.rfind('/', slash - 1)) {
      const auto above = folders_.find(folder.substr(0, slash + 1));
      if (above != folders_.end() && above->second.first >= 0) {
        from = above->second.first;
        from_path = above->first;
      }
    }
  }
  std::string failed;
  uid_t owner = 0;
  const int fd = WalkToFolder(folder, nullptr, &failed, &owner, error, from, from_path, &folders_);
  const auto [at, added] = folders_.emplace(folder, std::make_pair(fd, *error));
  if (!added) {
    // Met on the way already (through a link that led back to it).
    if (fd >= 0) ::close(fd);
    *error = at->second.second;
    return at->second.first;
  }
  return fd;
}

bool JudgedFolders::ClearReadOnly(const std::string& path, bool* cleared, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *cleared = false;
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return platform::ClearReadOnly(path, cleared, error);
  const std::string folder_path = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int folder = Folder(folder_path, error);
  if (folder < 0) {
    if (*error == ENOTDIR) *error = ENOENT;
    return false;
  }
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    *error = errno;
    return false;
  }
  // A link is followed by the whole walk, as a write follows it.
  if (S_ISLNK(st.st_mode)) return platform::ClearReadOnly(path, cleared, error);
  if (!Accepted(st, Accept::kRegular, error)) return false;
  if (!ReadOnly(st)) {
    *error = 0;
    return true;
  }
  *error = ClearAt(folder, name, path, st);
  *cleared = *error == 0;
  return *cleared;
}

bool ClearReadOnlyInTree(const std::string& folder, int depth,
                         const std::function<void(const std::string& path, int error)>& report, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (depth < 0) {
    *error = EINVAL;
    return false;
  }
  std::string failed;
  uid_t owner = 0;
  const int fd = WalkToFolder(folder, nullptr, &failed, &owner, error);
  if (fd < 0) return false;
  std::string base = folder;
  if (base.back() != '/') base += '/';
  ClearTree(fd, base, depth, report);
  ::close(fd);
  *error = 0;
  return true;
}

void SetBeforeModeChangeForTests(void (*hook)(const char* path)) {
  before_mode_change.store(hook, std::memory_order_release);
}

FolderMaking::~FolderMaking() { TakeBack(); }

void FolderMaking::TakeBack() {
  // The last made first: each is empty once the ones in it are gone. Only
  // an empty folder goes: what anything else put in one meanwhile stays.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    ::unlinkat(it->first, it->second.c_str(), AT_REMOVEDIR);
    ::close(it->first);
  }
  made_.clear();
}

void FolderMaking::Keep() {
  for (const auto& [parent, name] : made_) ::close(parent);
  made_.clear();
}

bool FolderMaking::Make(const std::string& path, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  failed_.clear();
  owner_ = static_cast<uid_t>(-1);
  const int fd = WalkToFolder(path, &made_, &failed_, &owner_, error);
  if (fd < 0) {
    TakeBack();
    errno = *error;
    return false;
  }
  ::close(fd);
  return true;
}

bool MakeFolders(const std::string& path, int* error, std::string* failed, uid_t* owner) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  FolderMaking making;
  const bool made = making.Make(path, error);
  if (failed != nullptr) *failed = making.Failed();
  if (owner != nullptr) *owner = making.Owner();
  if (made) making.Keep();
  errno = *error;
  return made;
}

bool ForeignPart(const std::string& path, std::string* part, uid_t* owner) {
  std::string failed;
  int error = 0;
  const int fd = WalkToFolder(path, nullptr, &failed, owner, &error);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  if (*owner == static_cast<uid_t>(-1) || (error != EACCES && error != ENOENT)) return false;
  if (error == ENOENT) {
    // The folder that lacks the missing part.
    const std::size_t slash = failed.rfind('/');
    failed = slash == 0 ? "/" : failed.substr(0, slash);
  }
  *part = failed;
  return true;
}

std::string UserName(uid_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(4096);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  return std::to_string(uid);
}

bool ClearReadOnly(const std::string& path, bool* cleared, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *cleared = false;
  Place place;
  if (Walk(path, Accept::kRegular, &place, error)) {
    if (place.exists) return true;
    *error = ENOENT;
    return false;
  }
  if (!place.read_only) return false;
  *error = ClearAt(place.folder, place.name, path, place.st);
  *cleared = *error == 0;
  return *cleared;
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
    Place place;
    if (!Walk(path, Accept::kUserNamed, &place, error)) {
      errno = *error;
      return -1;
    }
    int fd = -1;
    if (!place.exists || !S_ISREG(place.st.st_mode)) {
      // A new file is made at the name; a FIFO or a device is written.
      fd = OpenFound(place, place.exists ? 0 : O_RDWR, 0666, Accept::kUserNamed, error);
      if (fd < 0 && *error == EAGAIN) continue;
    } else {
      // The old file's place is taken by a new, empty one with its
      // attributes: its other links keep its data. One no copy can stand
      // in for is emptied in place.
      std::string copy;
      fd = MakeCopy(place, 0666, &copy, error);
      const bool in_place = fd < 0 && WriteInPlace(place, *error);
      if (in_place) fd = OpenFound(place, O_RDWR | O_TRUNC, 0666, Accept::kUserNamed, error);
      if (fd < 0 && *error == EAGAIN) continue;
      if (fd >= 0 && !in_place) {
        if (!StillThere(place)) {
          *error = EAGAIN;
        } else if (::renameat(place.folder, copy.c_str(), place.folder, place.name.c_str()) != 0) {
          *error = errno;
        }
        if (*error != 0) {
          ::close(fd);
          ::unlinkat(place.folder, copy.c_str(), 0);
          fd = -1;
          if (*error == EAGAIN) continue;
        }
      }
    }
    if (fd >= 0) {
      if (target != nullptr) *target = place.target;
      *error = 0;
    }
    errno = *error;
    return fd;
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
  ReplacingWrite copy;
  const int out = copy.Open(to, error);
  if (out < 0) {
    ::close(in);
    errno = *error;
    return false;
  }
  *error = CopyBytes(in, out);
  ::close(in);
  if (*error == 0) copy.Commit(error);
  errno = *error;
  return *error == 0;
}

ReplacingWrite::~ReplacingWrite() { Discard(); }

void ReplacingWrite::Discard() {
  if (fd_ >= 0) ::close(fd_);
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  if (folder_ >= 0 && !copy_.empty()) ::unlinkat(folder_, copy_.c_str(), 0);
  if (folder_ >= 0) ::close(folder_);
  fd_ = -1;
  folder_ = -1;
  copy_.clear();
}

int ReplacingWrite::Open(const std::string& path, int* error, mode_t mode) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  Discard();
  target_.clear();
  name_.clear();
  replaces_ = false;
  Place place;
  if (!Walk(path, Accept::kRegular, &place, error)) {
    errno = *error;
    return -1;
  }
  target_ = place.target;
  // The copy takes the file's attributes before a byte is written; a new
  // file gets what the umask leaves of `mode`.
  int fd = MakeCopy(place, mode, &copy_, error);
  if (fd < 0 && WriteInPlace(place, *error)) {
    // The file itself is held open for Commit to write over; the bytes
    // wait in memory, with the file's permission bits.
    file_ = OpenFound(place, 0, 0666, Accept::kRegular, error);
    if (file_ >= 0) {
      fd = ::memfd_create("setara-copy", MFD_CLOEXEC);
      if (fd < 0 || ::fchmod(fd, place.st.st_mode & 07777) != 0) *error = errno;
    }
    if (*error != 0) {
      if (fd >= 0) ::close(fd);
      Discard();
      errno = *error;
      return -1;
    }
  }
  if (fd < 0) {
    errno = *error;
    return -1;
  }
  fd_ = fd;
  folder_ = place.folder;
  place.folder = -1;
  name_ = place.name;
  replaces_ = place.exists;
  found_ = place.st;
  path_ = path;
  RecordOwnPlace(folder_, name_, path);
  if (replaces_) RecordOwnFile(found_, path);
  *error = 0;
  return fd_;
}

bool ReplacingWrite::Write(std::string_view bytes, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = fd_ < 0 ? EBADF : 0;
  // Bytes past the file size limit are refused before any goes, as on a
  // full disk: the limit's signal would end the caller with the copy left.
  const off_t at = *error == 0 ? ::lseek(fd_, 0, SEEK_CUR) : 0;
  if (*error == 0 && at < 0) *error = errno;
  if (*error == 0 && PassesFileSizeLimit(at, static_cast<off_t>(bytes.size()))) *error = EFBIG;
  if (*error == 0) *error = WriteAll(fd_, bytes.data(), bytes.size());
  errno = *error;
  return *error == 0;
}

bool ReplacingWrite::Commit(int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (fd_ < 0) {
    *error = EBADF;
    errno = *error;
    return false;
  }
  if (file_ >= 0) {
    *error = WriteOver(file_, fd_, found_);
    Discard();
    errno = *error;
    return *error == 0;
  }
  *error = 0;
  if (::fsync(fd_) != 0) *error = errno;
  struct stat copy {};
  const bool seen = *error == 0 && ::fstat(fd_, &copy) == 0;
  if (::close(fd_) != 0 && *error == 0) *error = errno;
  fd_ = -1;
  // What took the name since the copy was made (a FIFO, a folder, another
  // file) is never renamed over.
  struct stat st {};
  if (*error == 0) {
    if (::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!replaces_ || !SameFile(st, found_)) *error = S_ISREG(st.st_mode) ? EAGAIN : (S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP);
    } else if (errno != ENOENT) {
      *error = errno;
    }
  }
  if (*error == 0 && ::renameat(folder_, copy_.c_str(), folder_, name_.c_str()) != 0) *error = errno;
  if (*error != 0) {
    const int failure = *error;
    Discard();
    errno = failure;
    return false;
  }
  // The copy is the file at the name from now on.
  if (seen) RecordOwnFile(copy, path_, replaces_ ? &found_ : nullptr);
  copy_.clear();
  Discard();
  return true;
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes, int* error) {
  ReplacingWrite copy;
  return copy.Open(path, error) >= 0 && copy.Write(bytes, error) && copy.Commit(error);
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
  fd = Finish(fd, flags, Accept::kRegular, (open_flags & O_EXCL) != 0, &error);
  errno = error;
  return fd;
}

}  // namespace platform
