#include "platform/user_destination.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/door_walk.h"
#include "platform/own_files.h"

namespace platform {

using door::Accept;
using door::Place;

int OpenUserDestinationForWriting(const std::string& path, int flags, int* error) {
  return door::OpenForWriting(path, flags, 0666, Accept::kUserNamed, error);
}

namespace {

// Whether the name of the folder a walk holds is one of the program's own
// files; *own_path the path the program knows it by.
bool OwnAt(const Place& place, std::string* own_path) {
  if (IsOwnPlace(place.folder, place.name, place.target, own_path)) return true;
  // A kept file the program writes later through a link of the user's:
  // its write lands where the link leads, which may be this name.
  struct stat here {};
  if (::fstat(place.folder, &here) != 0) return false;
  for (const std::string& kept : KeptOwnFiles()) {
    struct stat link {};
    if (::lstat(kept.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) continue;  // judged by its place already
    Place found;
    int ignored = 0;
    door::WalkToFile(kept, Accept::kRegular, &found, &ignored);
    struct stat there {};
    if (found.folder >= 0 && found.name == place.name && ::fstat(found.folder, &there) == 0 &&
        door::SameFile(here, there)) {
      *own_path = kept;
      return true;
    }
  }
  return false;
}

// Whether the folder the walk holds is still where the judgement landed. A
// landing with no folder (a judgement the walk could not finish) is judged
// by the name alone, where the write lands.
bool AsJudged(const Place& place, const Landing& judged) {
  struct stat here {};
  if (::fstat(place.folder, &here) != 0) return false;
  const bool folder_judged = judged.folder.st_ino != 0 && !judged.folder_made;
  if (folder_judged && !door::SameFile(here, judged.folder)) return false;
  std::string own_path;
  return judged.own || !OwnAt(place, &own_path);
}

}  // namespace

int OpenUserDestinationAnew(const std::string& path, std::string* target, int* error, const Landing* judged) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  // A name something else takes between the look and the open is looked at
  // again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Place place;
    if (!door::WalkToFile(path, Accept::kUserNamed, &place, error)) {
      if (*error == EAGAIN) continue;  // a part changed while it was looked at
      errno = *error;
      return -1;
    }
    if (judged != nullptr && place.folder >= 0 && !AsJudged(place, *judged)) {
      *error = ESTALE;
      errno = *error;
      return -1;
    }
    int fd = -1;
    if (!place.exists || !S_ISREG(place.st.st_mode)) {
      // A new file is made at the name; a FIFO or a device is written.
      fd = door::OpenFound(place, place.exists ? 0 : O_RDWR, 0666, Accept::kUserNamed, error);
      if (fd < 0 && *error == EAGAIN) continue;
    } else {
      // The old file's place is taken by a new, empty one with its
      // attributes: its other links keep its data. One no copy can stand
      // in for is emptied in place.
      std::string copy;
      fd = door::MakeCopy(place, 0666, &copy, error);
      const bool in_place = fd < 0 && door::WriteInPlace(place, *error);
      if (in_place) fd = door::OpenFound(place, O_RDWR | O_TRUNC, 0666, Accept::kUserNamed, error);
      if (fd < 0 && *error == EAGAIN) continue;
      if (fd >= 0 && !in_place) {
        if (!door::StillThere(place)) {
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

bool JudgeDestination(const std::string& path, Landing* landing, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *landing = Landing();
  // Taken back once the name is judged, after the place is let go: the
  // write makes them again, or a refused one leaves none.
  door::MadeFolders made;
  door::WalkOptions options;
  options.made = &made;
  Place place;
  const bool walked = door::WalkToFile(path, Accept::kUserNamed, &place, error, options);
  if ((!walked && !place.read_only) || place.folder < 0) {
    if (walked) *error = ENOENT;
    errno = *error;
    return false;
  }
  landing->target = place.target;
  landing->exists = place.exists || place.read_only;
  landing->st = place.st;
  landing->own = OwnAt(place, &landing->own_path);
  ::fstat(place.folder, &landing->folder);
  landing->folder_made = made.Made(landing->folder);
  return true;
}

}  // namespace platform
