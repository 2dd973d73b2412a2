#pragma once
// Where a write that replaces a user's file (a new copy written beside it and
// renamed over it) must put that copy.

#include <sys/types.h>

#include <string>

namespace platform {

// The file a replacing write renames its new copy over: the path itself, or,
// for a symbolic link, the file the link names (links followed to the end, a
// relative one from its own folder), so that the link stays and the file it
// names is the one replaced. A missing file is a new one. Refused, with the
// reason in *error, when that file exists and is not a regular file (a
// device, a FIFO, a socket: ENOTSUP; a folder: EISDIR), when the links loop
// (ELOOP), or when it cannot be looked at: renaming over it would replace
// what is not the user's file. The new copy goes in the target's folder, so
// that the rename stays on one file system.
bool ResolveReplaceDestination(const std::string& path, std::string* target, int* error);

// Opens for writing in place the file ResolveReplaceDestination resolves the
// path to (through symbolic links, the file they name; created with 0666 less
// the umask when missing), with O_TRUNC or O_APPEND as `flags` asks; the
// descriptor is close-on-exec and blocking. -1, with the reason in *error,
// for what ResolveReplaceDestination refuses: a device, a FIFO or a folder is
// never opened, so that no device receives the bytes and a FIFO nobody reads
// never holds the caller up; what appears at the resolved path meanwhile is
// refused the same way.
int OpenRegularForWriting(const std::string& path, int flags, int* error);

// The process's umask, read from its status so that no other thread sees the
// mask change for a moment, as umask() itself would make it.
mode_t CurrentUmask();

// The permissions a file made anew gets: what the umask leaves of 0666.
inline mode_t NewFileModeUnderUmask() { return 0666 & ~CurrentUmask(); }

}  // namespace platform
