#pragma once
// Folders made through the doors' walk.

#include <sys/types.h>

#include <string>

#include "platform/door_walk.h"

namespace platform {

// Makes the folder the path names with the parents it lacks, walking it as
// the write doors walk a path, each part looked at where it stands: a link
// another user planted in a sticky world-writable folder is never followed
// and a folder another user made there is never gone into (EACCES), the
// user's own links are followed (only they and the superuser's on the way to
// one of the program's own folders, own_files.h: IsInOwnFolder), and what is
// missing is made (0777 less the umask) in the folder held, then judged as
// any folder. A relative path is judged as the absolute path it stands for.
// What a failed making made is removed again, unless Keep was said: a
// refused path leaves no folder.
class FolderMaking {
 public:
  FolderMaking() = default;
  ~FolderMaking() = default;
  FolderMaking(const FolderMaking&) = delete;
  FolderMaking& operator=(const FolderMaking&) = delete;

  // True once the folder stands (made or found); false with the reason, the
  // folders made on the way removed.
  bool Make(const std::string& path, int* error = nullptr);
  // The folders made stay (a successful Make's are otherwise removed with
  // the object, as the caller's own failure later asks).
  void Keep() { made_.Keep(); }
  // The folder that was refused or could not be made.
  const std::string& Failed() const { return failed_; }
  // The owner of that folder (or of the link refused) when it is another
  // user's, for the user to be told whose it is; (uid_t)-1 otherwise.
  uid_t Owner() const { return owner_; }

 private:
  door::MadeFolders made_;  // each folder made: its parent's handle and its name
  std::string failed_;
  uid_t owner_ = static_cast<uid_t>(-1);
};

// Makes the folder with its parents through a FolderMaking that keeps them:
// true once it stands. False with the reason in *error, the folder refused
// or not made in *failed and, when that folder (or link) is another user's,
// its owner in *owner ((uid_t)-1 otherwise); nothing made is left.
bool MakeFolders(const std::string& path, int* error = nullptr, std::string* failed = nullptr,
                 uid_t* owner = nullptr);

// For a write the system or a door refused (EACCES) on the path: the part
// of it that is another user's and whose it is, for the user to be told: a
// folder of another user's in a sticky folder or a link one planted there
// (both refused by the doors), a link of another user's on the way to one of
// the program's own folders (own_files.h: IsInOwnFolder), or the folder of
// another user's that lacks the path's next part (the system refuses to make
// it there). False when no part is another user's.
bool ForeignPart(const std::string& path, std::string* part, uid_t* owner);

// The name of the user the id belongs to, or the id in digits when the
// system knows none: for telling the user whose a folder is.
std::string UserName(uid_t uid);

}  // namespace platform
