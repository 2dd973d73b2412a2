#pragma once
// Files the program writes in place (appends, its traces, its own lists)
// opened through the doors' walk.

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace platform {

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

// Makes a new work file in the folder the path names (walked as the doors
// walk it), named `prefix`, six characters of its own and `suffix`, private
// to the user (0600, as mkstemps makes it), for reading and writing: its
// descriptor (close-on-exec) and *path its path, noted as the program's;
// -1 with the reason in *error and errno.
int MakeUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                   std::string* path, int* error = nullptr);

// For a crash handler: a regular file opened as OpenRegularForWriting does,
// with system calls only (no allocation, no lock), the path at most PATH_MAX.
int OpenRegularForWritingSignalSafe(const char* path, int flags, mode_t mode);

}  // namespace platform
