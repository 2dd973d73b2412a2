#include "platform/replace_destination.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/door_walk.h"
#include "platform/own_files.h"
#include "platform/read_regular.h"
#include "platform/reserve_room.h"

namespace platform {

using door::Accept;
using door::Place;
using door::SameFile;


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

}  // namespace

namespace door {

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
  int fd = MakeUnique(place.folder, "." + place.name + ".", "", 0600, copy, error);
  if (fd < 0) {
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

int MakeUnique(int folder, const std::string& prefix, const std::string& suffix, mode_t mode, std::string* name,
               int* error) {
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
    *name = prefix;
    for (unsigned char r : random) name->push_back(kLetters[r % (sizeof kLetters - 1)]);
    *name += suffix;
    if (S_ISDIR(mode)) {
      // A folder: made where nothing stands, then held by what was made
      // there, never through a link.
      if (::mkdirat(folder, name->c_str(), mode & 07777) == 0) {
        fd = ::openat(folder, name->c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) break;
      }
    } else {
      do {
        fd = ::openat(folder, name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, mode);
      } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0 && errno != EEXIST) break;
  }
  *error = fd < 0 ? errno : 0;
  if (fd < 0) name->clear();
  return fd;
}

// Whether the name still holds what the walk found (or nothing, for a new
// file): a copy is never renamed over anything else that took it.
bool StillThere(const Place& place) {
  struct stat st {};
  if (::fstatat(place.folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return place.exists && SameFile(st, place.st);
}

}  // namespace door

namespace {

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
  if (!door::WalkToFile(path, Accept::kRegular, &place, error)) return false;
  if (target != nullptr) *target = place.target;
  return true;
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
  const door::WalkOptions options = door::OwnNameOptions(path);
  door::WalkFailure failure;
  if (!door::WalkToFile(path, Accept::kRegular, &place, error, options, &failure)) {
    door::SayWhenLeft(path, options, *error, failure);
    errno = *error;
    return -1;
  }
  target_ = place.target;
  // The copy takes the file's attributes before a byte is written; a new
  // file gets what the umask leaves of `mode`.
  int fd = door::MakeCopy(place, mode, &copy_, error);
  if (fd < 0 && door::WriteInPlace(place, *error)) {
    // The file itself is held open for Commit to write over; the bytes
    // wait in memory, with the file's permission bits.
    file_ = door::OpenFound(place, 0, 0666, Accept::kRegular, error);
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
}  // namespace platform
