#include "platform/folder_making.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

bool FolderMaking::Make(const std::string& path, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  // One of the program's own folders is reached through no link of
  // another user's: such a folder is not the program's.
  door::WalkOptions options = door::OwnNameOptions(path);
  options.made = &made_;
  door::WalkFailure failure;
  const int fd = door::WalkToFolder(path, error, options, &failure);
  failed_ = failure.part;
  owner_ = failure.owner;
  if (fd < 0) {
    made_.TakeBack();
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
  int error = 0;
  door::WalkFailure failure;
  // Walked as the doors walked it: a program folder through no link of
  // another user's.
  const int fd = door::WalkToFolder(path, &error, door::OwnNameOptions(path), &failure);
  *owner = failure.owner;
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  if (*owner == static_cast<uid_t>(-1) || (error != EACCES && error != ENOENT)) return false;
  std::string failed = failure.part;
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

}  // namespace platform
