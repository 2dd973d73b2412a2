#pragma once
// What the doors share (replace_destination, open_for_writing,
// user_destination, folder_making, read_only): the rules a path is judged
// by and the one walk that judges it, part by part, for a file or for a
// folder. Not for callers outside the doors.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::door {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

// A folder anybody may add names to, but only their owners remove: the
// shared temporary folders.
bool SharedSticky(const struct stat& folder);

// A link another user left in a sticky world-writable folder: the kernel
// refuses to follow it there when fs.protected_symlinks is on; this holds
// whatever the setting. The folder's owner may leave links for others.
bool PlantedLink(const struct stat& link, const struct stat& folder);

// The same for a crash handler, the folder found from the link's path;
// `link` has at most PATH_MAX bytes.
bool PlantedLink(const char* link, const struct stat& st);

// A folder another user made in a sticky world-writable folder: whatever it
// holds (a link to the user's file, a FIFO) is that user's to put there, so
// nothing is written through it, as the kernel's guards refuse to follow
// such a user's links. The user's own folders, and the superuser's, are
// written in as anywhere.
bool ForeignFolder(const struct stat& folder, const struct stat& sticky);

// A regular file its owner may not write is not written, whoever runs the
// program: the owner's own mode bits say the file is to stay as it is.
bool ReadOnly(const struct stat& st);

enum class Accept { kRegular, kUserNamed };

// Whether what stands at the end of a path may be written: a regular file,
// and for a destination the user names a FIFO or a character device too.
// False with EISDIR for a folder, ENOTSUP for the rest.
bool Accepted(const struct stat& st, Accept accept, int* error);

bool SameFile(const struct stat& a, const struct stat& b);

// Folders a walk made, each by its parent's handle and its name: taken back
// (the last made first, each only while empty) unless kept.
class MadeFolders {
 public:
  MadeFolders() = default;
  ~MadeFolders() { TakeBack(); }
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  void Add(int parent, const std::string& name) { made_.emplace_back(parent, name); }
  void TakeBack();
  void Keep();
  // Whether the folder is one the walk made.
  bool Made(const struct stat& folder) const;

 private:
  std::vector<std::pair<int, std::string>> made_;
};

// What a walk found at the end of a path: the folder that holds the file,
// by a handle (none when a folder on the way is missing), the file's name in
// it, and the path that names it.
struct Place {
  Place() = default;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place() { Close(); }
  void Close();
  int folder = -1;
  std::string name;
  std::string target;
  bool exists = false;     // false: a new file
  struct stat st {};       // the file, when it exists
  bool read_only = false;  // refused as a regular file its owner may not write
};

// Whose symbolic links a walk follows.
enum class Links {
  // Any, but one another user planted in a sticky world-writable folder.
  kAsTheSystem,
  // Only the user's own and the superuser's: a link another user left in a
  // folder the program copies from (a home or a template folder of theirs)
  // is refused (EACCES), at the file's name or at a folder on the way.
  kTrusted,
  // A name the program keeps (own_files.h: IsKeptName): as kTrusted, and a
  // file reached through a link must be the user's too, so that a home laid
  // out by another user never leads the program to a file of somebody
  // else's.
  kOwnName,
};

// Folders judged already by earlier walks of a scan: each path (ending in
// '/') with its handle, or -1 and the reason.
using JudgedMap = std::unordered_map<std::string, std::pair<int, int>>;

// How a walk goes: with `made`, the folders missing on the way are made
// there (0777 less the umask), then judged as any folder; `from` is a folder
// judged already (its handle and path, ending in '/') that a path below it
// is walked from; `judged` keeps the folders on the way for later walks.
struct WalkOptions {
  MadeFolders* made = nullptr;
  Links links = Links::kAsTheSystem;
  // For a read: a folder another user made in a sticky folder is gone into
  // (nothing is written through it); the links are judged all the same.
  bool reading = false;
  int from = -1;
  std::string from_path;
  JudgedMap* judged = nullptr;
};

// Why a walk stopped: the part refused or not made and, when it (or the
// folder that lacks it) is another user's, whose: (uid_t)-1 otherwise.
struct WalkFailure {
  std::string part;
  uid_t owner = static_cast<uid_t>(-1);
};

// Walks the path to the file it names, part by part from the root (a
// relative path from the working folder, as the path it stands for), each
// part looked at where it stands without following it, and the links
// followed by hand to the file they name: a link another user planted in a
// sticky world-writable folder, at any part, is refused (EACCES), as is a
// FIFO or a device there that is not the user's, and a folder there of
// another user's is not gone into (EACCES). Says what stands at the end:
// refused with the reason for what `accept` does not take and for a regular
// file its owner may not write (EACCES, *place->read_only, the place still
// held); a missing file is a new one, in the folder held, or, when a folder
// on the way is missing and none is made, in none.
bool WalkToFile(const std::string& path, Accept accept, Place* place, int* error,
                const WalkOptions& options = WalkOptions(), WalkFailure* failure = nullptr);

// Walks the path, as WalkToFile does, to the folder it names, into which it
// goes too: its handle, or -1 with the reason; a missing folder on the way
// is refused (ENOENT) unless it is made.
int WalkToFolder(const std::string& path, int* error, const WalkOptions& options = WalkOptions(),
                 WalkFailure* failure = nullptr);

// Opens what the walk found, in the folder it holds, never following a
// link: -1 with the reason, EAGAIN when something else took the name since.
int OpenFound(const Place& place, int flags, mode_t mode, Accept accept, int* error);

// The descriptor opened without waiting is checked for what it is, emptied
// when asked, and made blocking; -1 (closed) with the reason otherwise. A
// file found there rather than made anew must be one its owner may write.
int Finish(int fd, int flags, Accept accept, bool made, int* error);

// The options a write by the program's own name walks with: a kept name's
// links are followed only as they are the user's, and a name in one of the
// program's own folders is reached through no link of another user's.
WalkOptions OwnNameOptions(const std::string& path);

// Says, once for the path, that a kept name or a name in the program's own
// folders refused by its links (EACCES with the owner known) is left as it
// is.
void SayWhenLeft(const std::string& path, const WalkOptions& options, int error, const WalkFailure& failure);

// Walks and opens, a name that changes between the look and the open looked
// at again: the doors' open for writing. A regular file opened by the
// program's own name is noted as the program's. With `own`, a name that
// lands on one of the files or folders the program keeps (own_files.h:
// IsOwnPlace, kept only) is refused (EACCES), *own the path the program
// knows it by.
int OpenForWriting(const std::string& path, int flags, mode_t mode, Accept accept, int* error,
                   std::string* own = nullptr);

// A new copy made beside what the walk found, with that file's attributes
// or, for a new file, `mode` less the umask: its descriptor (for reading and
// writing, close-on-exec) and its name in the folder, or -1 with the reason.
int MakeCopy(const Place& place, mode_t mode, std::string* copy, int* error);

// Makes a new file in the folder held, named `prefix`, six characters of its
// own and `suffix`, for reading and writing with `mode` (close-on-exec,
// never through a link, never over anything that stands there): its
// descriptor and *name, or -1 with the reason. S_IFDIR in `mode` makes a
// folder of its permission bits (less the umask) instead: a handle on it
// (O_PATH).
int MakeUnique(int folder, const std::string& prefix, const std::string& suffix, mode_t mode, std::string* name,
               int* error);

// Whether a copy cannot stand in the file's place with what the file has,
// so that the file is written over in place instead, as editors do: a file
// of another owner (only the superuser gives a file away), a folder the user
// may not add to, or an attribute only a privilege sets.
bool WriteInPlace(const Place& place, int error);

// Whether the name still holds what the walk found (or nothing, for a new
// file): a copy is never renamed over anything else that took it.
bool StillThere(const Place& place);

}  // namespace platform::door
