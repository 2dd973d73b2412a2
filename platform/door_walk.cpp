#include "platform/door_walk.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/own_files.h"
#include "platform/read_regular.h"

namespace platform::door {

bool SharedSticky(const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

bool PlantedLink(const struct stat& link, const struct stat& folder) {
  return SharedSticky(folder) && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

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

bool ForeignFolder(const struct stat& folder, const struct stat& sticky) {
  return SharedSticky(sticky) && folder.st_uid != ::geteuid() && folder.st_uid != 0;
}

bool ReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

bool Accepted(const struct stat& st, Accept accept, int* error) {
  if (S_ISREG(st.st_mode)) return true;
  if (accept == Accept::kUserNamed && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) return true;
  *error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void MadeFolders::TakeBack() {
  // The last made first: each is empty once the ones in it are gone. Only
  // an empty folder goes: what anything else put in one meanwhile stays.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    ::unlinkat(it->first, it->second.c_str(), AT_REMOVEDIR);
    ::close(it->first);
  }
  made_.clear();
}

bool MadeFolders::Made(const struct stat& folder) const {
  for (const auto& [parent, name] : made_) {
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, folder)) return true;
  }
  return false;
}

void MadeFolders::Keep() {
  for (const auto& [parent, name] : made_) ::close(parent);
  made_.clear();
}

void Place::Close() {
  if (folder >= 0) ::close(folder);
  folder = -1;
}

namespace {

// What the link `name` of the folder says; false with the reason.
bool ReadLinkAt(int folder, const std::string& name, const struct stat& st, std::string* named, int* error) {
  std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
  for (;;) {
    const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    if (n < 0) {
      // No link there any more: something else took the name since it was
      // looked at.
      *error = errno == EINVAL ? EAGAIN : errno;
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

// The path a walk goes along: a relative name is judged as the path it
// stands for, the current folder walked to from the root like any other,
// so that one of another user's in a shared folder, or a link planted on
// the way to it, is refused as it would be named in full. A current folder
// whose path cannot be told (removed) is the only one taken as it is. A
// name the system would refuse to open is refused as it refuses it, not as
// a folder on the way that is missing.
bool PathToWalk(const std::string& path, std::string* walked, int* error) {
  if (path.empty()) {
    *error = ENOENT;
    return false;
  }
  *walked = AbsolutePath(path);
  if (path.size() >= PATH_MAX || walked->size() >= PATH_MAX) {
    *error = ENAMETOOLONG;
    return false;
  }
  return true;
}

// The owner of a folder when it is another user's: for a refusal to say
// whose it is.
uid_t NotMine(const struct stat& st) { return st.st_uid != ::geteuid() ? st.st_uid : static_cast<uid_t>(-1); }

enum class End { kFile, kFolder };

// The walk both ends share: for a file it stops at the last part (not
// gone into), for a folder it goes into it too.
bool WalkPath(const std::string& path, End end, Accept accept, Place* place, int* error, const WalkOptions& options,
              WalkFailure* failure) {
  *error = 0;
  failure->part.clear();
  failure->owner = static_cast<uid_t>(-1);
  place->Close();
  place->exists = false;
  place->read_only = false;
  std::string rest;  // what is left to walk
  if (!PathToWalk(path, &rest, error)) {
    failure->part = path;
    return false;
  }
  std::string done;  // the path of the folder held, ending in '/', or empty for the working one
  int links = 0;
  int races = 0;  // of the part being made: another maker's, which made it first
  const auto fail = [&](int reason, const std::string& where, uid_t whose) {
    place->Close();
    *error = reason;
    failure->part = where;
    failure->owner = whose;
    return false;
  };
  const auto start = [&](bool root) {
    place->Close();
    done = root ? "/" : "";
    place->folder = OpenFolderHandle(root ? "/" : ".", error);
    if (place->folder < 0) failure->part = root ? "/" : ".";
    return place->folder >= 0;
  };
  if (options.from >= 0 && !options.from_path.empty() && options.from_path.back() == '/' &&
      rest.compare(0, options.from_path.size(), options.from_path) == 0) {
    // From a folder already judged on the way: only what follows it is walked.
    place->folder = ::fcntl(options.from, F_DUPFD_CLOEXEC, 0);
    if (place->folder >= 0) {
      done = options.from_path;
      rest.erase(0, options.from_path.size());
    }
  }
  if (place->folder < 0 && !start(rest[0] == '/')) return false;
  for (;;) {
    const std::size_t begin = rest.find_first_not_of('/');
    if (begin == std::string::npos) {
      if (end == End::kFolder) return true;
      return fail(EISDIR, done, static_cast<uid_t>(-1));  // the path names a folder
    }
    const std::size_t slash = rest.find('/', begin);
    const bool last = slash == std::string::npos;
    const std::string part = rest.substr(begin, last ? std::string::npos : slash - begin);
    rest = last ? std::string() : rest.substr(slash);
    const std::string here = done + part;
    struct stat st {};
    if (::fstatat(place->folder, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return fail(errno, here, static_cast<uid_t>(-1));
      if (end == End::kFile && (last || options.made == nullptr)) {
        // A new file, or the missing file a dangling link names: when a
        // folder on the way is missing, in none.
        place->target = here + rest;
        place->name = part;
        if (!last) place->Close();
        return true;
      }
      struct stat parent {};
      if (options.made == nullptr) {
        return fail(ENOENT, here, ::fstat(place->folder, &parent) == 0 ? NotMine(parent) : static_cast<uid_t>(-1));
      }
      if (::mkdirat(place->folder, part.c_str(), 0777) != 0) {
        const int reason = errno;
        if (reason == EEXIST && ++races < 3) {
          rest = "/" + part + rest;  // something else made it meanwhile: looked at as it is
          continue;
        }
        const uid_t whose = (reason == EACCES || reason == EPERM) && ::fstat(place->folder, &parent) == 0
                                ? NotMine(parent)
                                : static_cast<uid_t>(-1);
        return fail(reason, here, whose);
      }
      const int held = ::fcntl(place->folder, F_DUPFD_CLOEXEC, 0);
      if (held < 0) return fail(errno, here, static_cast<uid_t>(-1));
      options.made->Add(held, part);
      rest = "/" + part + rest;  // judged as any folder before it is gone into
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return fail(ELOOP, here, static_cast<uid_t>(-1));
      struct stat holder {};
      if (::fstat(place->folder, &holder) != 0) return fail(errno, here, static_cast<uid_t>(-1));
      if (PlantedLink(st, holder)) return fail(EACCES, here, st.st_uid);
      if (options.links != Links::kAsTheSystem && st.st_uid != ::geteuid() && st.st_uid != 0) {
        return fail(EACCES, here, st.st_uid);
      }
      std::string named;
      int reason = 0;
      if (!ReadLinkAt(place->folder, part, st, &named, &reason)) return fail(reason, here, static_cast<uid_t>(-1));
      if (named.empty()) return fail(ENOENT, here, static_cast<uid_t>(-1));
      rest = named + rest;
      if (named[0] == '/' && !start(true)) return false;
      continue;
    }
    if (last && end == End::kFile) {
      failure->part = here;
      if (!Accepted(st, accept, error)) return false;
      struct stat holder {};
      if (::fstat(place->folder, &holder) != 0) return fail(errno, here, static_cast<uid_t>(-1));
      // A FIFO or a device another user made in a shared folder may be
      // waiting there for what the user's run writes.
      if (!S_ISREG(st.st_mode) && SharedSticky(holder) && st.st_uid != ::geteuid()) {
        return fail(EACCES, here, st.st_uid);
      }
      // A kept name's link leads only to a file of the user's.
      if (options.links == Links::kOwnName && links > 0 && st.st_uid != ::geteuid()) {
        return fail(EACCES, here, st.st_uid);
      }
      place->st = st;
      place->name = part;
      place->target = here;
      if (ReadOnly(st)) {
        place->read_only = true;
        *error = EACCES;
        return false;
      }
      failure->part.clear();
      place->exists = true;
      return true;
    }
    if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR, here, static_cast<uid_t>(-1));
    if (part != "." && part != "..") {
      struct stat holder {};
      if (::fstat(place->folder, &holder) != 0) return fail(errno, here, static_cast<uid_t>(-1));
      if (!options.reading && ForeignFolder(st, holder)) return fail(EACCES, here, st.st_uid);
    }
    // The folder looked at, never what was put in its place since.
    int reason = 0;
    const int next = OpenEntryHandle(place->folder, part.c_str(), &reason);
    if (next < 0) return fail(reason, here, static_cast<uid_t>(-1));
    struct stat opened {};
    if (::fstat(next, &opened) != 0 || !S_ISDIR(opened.st_mode) || !SameFile(opened, st)) {
      ::close(next);
      return fail(EAGAIN, here, static_cast<uid_t>(-1));
    }
    place->Close();
    place->folder = next;
    done = here + "/";
    races = 0;
    // A folder on the way, judged: kept for the next walk that passes it.
    if (options.judged != nullptr && rest.find_first_not_of('/') != std::string::npos &&
        options.judged->count(done) == 0) {
      const int kept = ::fcntl(place->folder, F_DUPFD_CLOEXEC, 0);
      if (kept >= 0) options.judged->emplace(done, std::make_pair(kept, 0));
    }
  }
}

}  // namespace

bool WalkToFile(const std::string& path, Accept accept, Place* place, int* error, const WalkOptions& options,
                WalkFailure* failure) {
  WalkFailure ignored;
  return WalkPath(path, End::kFile, accept, place, error, options, failure != nullptr ? failure : &ignored);
}

int WalkToFolder(const std::string& path, int* error, const WalkOptions& options, WalkFailure* failure) {
  WalkFailure ignored;
  Place place;
  if (!WalkPath(path, End::kFolder, Accept::kRegular, &place, error, options, failure != nullptr ? failure : &ignored)) {
    return -1;
  }
  const int folder = place.folder;
  place.folder = -1;
  return folder;
}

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

WalkOptions OwnNameOptions(const std::string& path) {
  WalkOptions options;
  if (IsKeptName(path)) {
    options.links = Links::kOwnName;
  } else if (IsInOwnFolder(path)) {
    options.links = Links::kTrusted;
  }
  return options;
}

void SayWhenLeft(const std::string& path, const WalkOptions& options, int error, const WalkFailure& failure) {
  if (options.links != Links::kAsTheSystem && error == EACCES && failure.owner != static_cast<uid_t>(-1)) {
    SayLeftAsAnotherUsers(path, failure.part, failure.owner);
  }
}

int OpenForWriting(const std::string& path, int flags, mode_t mode, Accept accept, int* error, std::string* own) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (own != nullptr) own->clear();
  const WalkOptions options = accept == Accept::kRegular ? OwnNameOptions(path) : WalkOptions();
  // A name that changes between the look and the open is looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Place place;
    WalkFailure failure;
    if (!WalkToFile(path, accept, &place, error, options, &failure)) {
      SayWhenLeft(path, options, *error, failure);
      errno = *error;
      return -1;
    }
    // Judged where it lands, in the folder held: a write of the program's
    // beside a file of the user's never lands on one of its own files or
    // folders (what the run itself read or wrote there is the user's).
    if (own != nullptr && place.folder >= 0 && IsOwnPlace(place.folder, place.name, place.target, own, true)) {
      *error = EACCES;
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

}  // namespace platform::door
