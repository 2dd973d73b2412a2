#pragma once
// Where a write that replaces a user's file (a new copy written beside it and
// renamed over it) must put that copy.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// The file a replacing write renames its new copy over: the path itself, or,
// for a symbolic link, the file the link names (links followed to the end, a
// relative one from its own folder), so that the link stays and the file it
// names is the one replaced. The path is walked part by part, each part
// looked at where it stands. A missing file is a new one. Refused, with the
// reason in *error, when that file exists and is not a regular file (a
// device, a FIFO, a socket: ENOTSUP; a folder: EISDIR), when it is a regular
// file its owner may not write (EACCES: judged by its mode bits, so for the
// superuser too), when the links loop (ELOOP), when a link at any part of
// the path was left by another user in a sticky world-writable folder such
// as /tmp (EACCES: the kernel's own guard against such links may be off),
// when the path goes from such a folder into a folder of another user's
// (neither the user's nor the superuser's: EACCES, since what it holds is
// that user's to choose), or when it cannot be looked at: renaming over it would replace what is not
// the user's file. The new copy goes in the target's folder, so that the
// rename stays on one file system.
bool ResolveReplaceDestination(const std::string& path, std::string* target, int* error);

// Whether the file a write to the path would reach (through the user's
// links) is a regular file its owner may not write, which every door here
// refuses with EACCES: for a caller that tells the user the file is read
// only rather than giving the system's reason.
bool IsReadOnlyFile(const std::string& path);

// Gives the owner write permission on the regular file a write to the path
// would reach, found as ResolveReplaceDestination finds it (a link another
// user planted, a folder of another user's in a shared folder, refused with
// EACCES), and changed through the file found, never by its name again, so
// that nothing put at the name meanwhile is changed: for a file of the
// program's own that a copy left read only. Only a file of the user's own
// is changed (EPERM for another's). True when the file's owner may now
// write it, *cleared telling whether it was read only; false with the
// reason (ENOENT for a missing file, ENOTSUP or EISDIR for what is no
// regular file).
bool ClearReadOnly(const std::string& path, bool* cleared, int* error);

// Folders judged once for a walk over many files (the start's scans): each
// folder of a path is walked and judged as ResolveReplaceDestination judges
// it the first time a file in it is asked for, and its handle kept (and
// those of the folders on its way), so that the files are looked at from it
// and a folder below one judged is walked only from there. The handles are
// closed with the object.
class JudgedFolders {
 public:
  JudgedFolders() = default;
  ~JudgedFolders();
  JudgedFolders(const JudgedFolders&) = delete;
  JudgedFolders& operator=(const JudgedFolders&) = delete;

  // ClearReadOnly for a file of a folder judged once: the file is looked at
  // from the folder's handle, and only a read-only one is opened (as a
  // handle) and changed through it. A link at the file's name is followed
  // as ClearReadOnly follows it.
  bool ClearReadOnly(const std::string& path, bool* cleared, int* error);

 private:
  // The folder's handle, walked and judged the first time; -1 with the
  // reason.
  int Folder(const std::string& folder, int* error);

  std::unordered_map<std::string, std::pair<int, int>> folders_;  // handle, or -1 and the reason
};

// Clears the read-only state, as ClearReadOnly does, of every regular file
// of the user's own in the folder and, for each level of `depth` beyond 0,
// in its subfolders: the folder is walked and judged once, and what it holds
// is looked at from its handle, a link never followed (it is not part of
// the tree) and a folder another user made in a sticky folder never gone
// into. `report` gets the path of each read-only file met and 0 when it was
// cleared, or the reason it was not (EPERM for another user's). False, with
// the reason in *error, when the folder itself cannot be reached.
bool ClearReadOnlyInTree(const std::string& folder, int depth,
                         const std::function<void(const std::string& path, int error)>& report, int* error);

// Runs `hook` with the file's path between the look that found it read only
// and the change of its mode, so that a test can put something else at the
// name just then; null, as the program keeps it, runs nothing (tests).
void SetBeforeModeChangeForTests(void (*hook)(const char* path));

// Makes the folder the path names with the parents it lacks, walking it as
// the write doors walk a path, each part looked at where it stands: a link
// another user planted in a sticky world-writable folder is never followed
// and a folder another user made there is never gone into (EACCES), the
// user's own links are followed, and what is missing is made (0777 less the
// umask) in the folder held, then judged as any folder. A relative path is
// judged as the absolute path it stands for. What a failed making made is
// removed again, unless Keep was said: a refused path leaves no folder.
class FolderMaking {
 public:
  FolderMaking() = default;
  ~FolderMaking();
  FolderMaking(const FolderMaking&) = delete;
  FolderMaking& operator=(const FolderMaking&) = delete;

  // True once the folder stands (made or found); false with the reason, the
  // folders made on the way removed.
  bool Make(const std::string& path, int* error = nullptr);
  // The folders made stay (a successful Make's are otherwise removed with
  // the object, as the caller's own failure later asks).
  void Keep();
  // The folder that was refused or could not be made.
  const std::string& Failed() const { return failed_; }
  // The owner of that folder (or of the link refused) when it is another
  // user's, for the user to be told whose it is; (uid_t)-1 otherwise.
  uid_t Owner() const { return owner_; }

 private:
  void TakeBack();

  std::vector<std::pair<int, std::string>> made_;  // each folder made: its parent's handle and its name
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
// (both refused by the doors), or the folder of another user's that lacks
// the path's next part (the system refuses to make it there). False when no
// part is another user's.
bool ForeignPart(const std::string& path, std::string* part, uid_t* owner);

// The name of the user the id belongs to, or the id in digits when the
// system knows none: for telling the user whose a folder is.
std::string UserName(uid_t uid);

// Opens for writing in place the file the path names, the links followed as
// ResolveReplaceDestination follows them and the file opened in the folder
// found, never through a link (a missing file is created with `mode` less
// the umask). `flags` may hold O_TRUNC (emptied once it is
// known to be a regular file), O_APPEND, O_EXCL (only a file made anew) and
// O_RDWR (read as well). The descriptor is close-on-exec and blocking. -1,
// with the reason in *error and in errno, for what ResolveReplaceDestination
// refuses: a device, a FIFO or a folder is never written, a FIFO nobody reads
// never holds the caller up, a link planted by another user is never
// followed and a file its owner may not write is not written; what appears
// at the path meanwhile is refused the same way.
int OpenRegularForWriting(const std::string& path, int flags, int* error, mode_t mode = 0666);

// The same, as a stdio stream: `mode` is fopen's ("w", "wb", "a", "ab", with
// "+" to read as well). Null, with the reason in *error and errno, for what
// OpenRegularForWriting refuses.
std::FILE* OpenRegularFileForWriting(const std::string& path, const char* mode, int* error = nullptr);

// For a destination the user names for lines (the batch result file): as
// OpenRegularForWriting, but an existing FIFO or character device is the
// user's choice and is opened too (a FIFO without a reader fails at once with
// ENXIO), unless it stands in a sticky world-writable folder and is another
// user's (EACCES): it may be waiting there for the user's lines. A folder
// (EISDIR), a socket or a block device (ENOTSUP) can never take a line and
// are refused.
int OpenUserDestinationForWriting(const std::string& path, int flags, int* error);

// For lines a run writes anew to a destination the user names (the batch
// result file): the links are followed as ResolveReplaceDestination follows
// them (one another user planted is refused) to the file they name, whose
// path *target gets. An old regular file there is replaced by a new, empty
// one, open for reading and writing, that takes its permission bits, group,
// ACL and extended attributes before it takes its name (as ReplacingWrite
// does): another hard link to the old file keeps its data, and what appears
// at the name meanwhile is never opened. One no copy can stand in for (as
// ReplacingWrite finds it) is emptied in place instead. A missing file is
// made with 0666 less the umask. A FIFO or a character device is the user's choice and is
// opened, for writing, as OpenUserDestinationForWriting opens it. -1, with
// the reason in *error and errno, for what that function refuses or when
// the new file cannot be made.
int OpenUserDestinationAnew(const std::string& path, std::string* target, int* error);

// Copies the regular file `from` over `to` through a ReplacingWrite (made
// with 0666 less the umask when missing). False, with the reason in *error
// and errno, when either is no regular file or a read or write fails; `to`
// is then left as it was.
bool CopyToRegularFile(const std::string& from, const std::string& to, int* error = nullptr);

// For a crash handler: a regular file opened as OpenRegularForWriting does,
// with system calls only (no allocation, no lock), the path at most PATH_MAX.
int OpenRegularForWritingSignalSafe(const char* path, int flags, mode_t mode);

// A replacing write (every write that puts a new copy in a file's place goes
// through it): the new copy is made beside the file the path names, as
// ResolveReplaceDestination finds it (refused the same way, with the
// reason), and takes that file's group (and owner, for the superuser), its
// extended attributes (its ACL among them) and its permission bits before a
// byte is written, so that the file is never wider than before; a new file
// gets `mode` less the umask. A group the user may not give the copy is
// left as the copy got it, without the old group's permission bits. The
// copy takes the file's place only when Commit says so. A copy not
// committed is removed with the object: a failed write leaves the user's
// file as it was. A file the user may write but no copy can stand in for
// (another owner's, whose ACL lets the user write it; one in a folder the
// user may not add to) is written over in place, as editors do: the copy
// is then made in memory, and Commit, room for it held first, puts its
// bytes over the file, which keeps its owner, group and attributes; the
// copy's permission bits, where narrower, go with them. A file the user
// may not write is refused as the system refuses it.
class ReplacingWrite {
 public:
  ReplacingWrite() = default;
  ~ReplacingWrite();
  ReplacingWrite(const ReplacingWrite&) = delete;
  ReplacingWrite& operator=(const ReplacingWrite&) = delete;

  // The new copy's descriptor (blocking, close-on-exec, positioned at its
  // start); -1 with the reason in *error and errno.
  int Open(const std::string& path, int* error = nullptr, mode_t mode = 0666);
  int fd() const { return fd_; }
  // The file the copy replaces (through links, the file they name); set
  // once the path is taken, so that after a failed Open it tells a refused
  // path (empty) from a copy that could not be made beside its file.
  const std::string& Target() const { return target_; }
  // Whether an old file is replaced (false: a new one is made).
  bool Replaces() const { return replaces_; }
  // Writes all of the bytes into the copy. False with the reason.
  bool Write(std::string_view bytes, int* error = nullptr);
  // Puts the copy, flushed to the disk, in the file's place. False with the
  // reason; the file is then left as it was.
  bool Commit(int* error = nullptr);

 private:
  void Discard();

  int fd_ = -1;
  int file_ = -1;      // the file itself, held to be written over in place
  int folder_ = -1;    // the folder of the copy and the file, held
  std::string copy_;   // the copy's name in it
  std::string name_;   // the file's
  std::string target_;
  std::string path_;   // the name it was opened by
  bool replaces_ = false;
  struct stat found_ {};  // the file replaced, as it was found
};

// Puts the bytes in the file's place through a ReplacingWrite: a new file
// gets what the umask leaves of 0666. False with the reason in *error and
// errno; the file is then left as it was.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes, int* error = nullptr);

// The process's umask, read from its status so that no other thread sees the
// mask change for a moment, as umask() itself would make it.
mode_t CurrentUmask();

// The permissions a file made anew gets: what the umask leaves of 0666.
inline mode_t NewFileModeUnderUmask() { return 0666 & ~CurrentUmask(); }

}  // namespace platform
