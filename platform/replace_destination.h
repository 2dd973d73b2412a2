#pragma once
// Where a write that replaces a user's file (a new copy written beside it and
// renamed over it) must put that copy.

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

}  // namespace platform
