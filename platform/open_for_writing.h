#pragma once
// Files the program writes in place (appends, its traces, its own lists)
// opened through the doors' walk.

#include <sys/stat.h>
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
// at the path meanwhile is refused the same way. With `own` (a file the
// program writes beside one of the user's), a name where the write would
// land on one of the files the program keeps or in one of its own folders
// (own_files.h: IsOwnPlace, judged in the folder the walk holds) is refused
// too, EACCES with *own the path the program knows it by (left empty by
// every other refusal).
int OpenRegularForWriting(const std::string& path, int flags, int* error, mode_t mode = 0666,
                          std::string* own = nullptr);

// The same, as a stdio stream: `mode` is fopen's ("w", "wb", "a", "ab", with
// "+" to read as well). Null, with the reason in *error and errno, for what
// OpenRegularForWriting refuses.
std::FILE* OpenRegularFileForWriting(const std::string& path, const char* mode, int* error = nullptr);

// Makes a new work file in the folder the path names (walked as the doors
// walk it), named `prefix`, six characters of its own and `suffix`, private
// to the user (0600, as mkstemps makes it), for reading and writing: its
// descriptor (close-on-exec) and *path its path, noted as the program's;
// -1 with the reason in *error and errno. With `folder_made`, a new folder
// private to the user (0700, as mkdtemp makes it) instead: a handle on it
// (O_PATH, close-on-exec).
int MakeUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                   std::string* path, int* error = nullptr, bool folder_made = false);

// Makes at the path a local socket (stream, close-on-exec, non-blocking)
// bound and of `mode` from the moment its file stands, so that nobody else
// may connect to it before its mode is set; binding never replaces what
// stands at the name (EADDRINUSE). The descriptor, with *file what the name
// then holds, or -1 with errno; the path fits a local socket's address.
int MakeBoundSocket(const std::string& path, mode_t mode, struct stat* file);

// What a crash handler's open does with the folders on the path's way.
enum class FoldersOnTheWay {
  kFound,  // as they stand: a missing one fails the open (ENOENT)
  kMade,   // the missing ones made (0777 less the umask), as a crash early in the start may need
  // The same, and the file's folder and the one above it the user's alone:
  // made so (0700) when missing; the open fails (EACCES) when either is no
  // folder, is another user's or is open to others (a folder of its own in
  // a temporary folder every user shares).
  kMadePrivate,
};

// For a crash handler: a regular file opened as OpenRegularForWriting does,
// with system calls only (no allocation, no lock), the path at most PATH_MAX.
int OpenRegularForWritingSignalSafe(const char* path, int flags, mode_t mode,
                                    FoldersOnTheWay folders = FoldersOnTheWay::kFound);

}  // namespace platform
