#pragma once
// Where a write that replaces a user's file (a new copy written beside it and
// renamed over it) must put that copy, and the write itself. The other doors
// to write, each in its own file, come with it.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/folder_making.h"
#include "platform/open_for_writing.h"
#include "platform/read_only.h"
#include "platform/user_destination.h"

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

// Copies the regular file `from` over `to` through a ReplacingWrite (made
// with 0666 less the umask when missing). False, with the reason in *error
// and errno, when either is no regular file or a read or write fails; `to`
// is then left as it was.
bool CopyToRegularFile(const std::string& from, const std::string& to, int* error = nullptr);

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
