#pragma once
// Reading a file the program expects to be a regular file (its INI, the
// users file, caches, lists, language files, schemas, pictures) without
// ever waiting on something else put at its name: a FIFO with no writer
// would hold the open for ever, a device or a FIFO the reads.

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// The symbolic links a read follows on its way to the file.
enum class LinksFollowed {
  kAll,
  // Only the user's own and the superuser's: a link another user left in a
  // folder the program copies from (a home or a template folder of theirs)
  // is refused (EACCES), at the file's name or at a folder on the way, so
  // that no file the user may read and that user may not is copied where
  // that user reads it.
  kTrusted,
};

// Opens the path for reading as a regular file: the name is looked at
// first and anything but a regular file is refused unopened (no driver of a
// device runs, no FIFO's writer wakes); the open, made without waiting, must
// then give the very file looked at, and is made blocking again. The
// descriptor is close-on-exec; -1 with the reason in *error (the system's,
// ENOTSUP for a FIFO, a device or a socket, EISDIR for a folder, EAGAIN for
// a file put in its place between the look and the open, EACCES for a link
// `links` does not follow). A path that is there but is no regular file, or
// was swapped, is named on standard error, once per path, so that the user
// learns which file was not read.
int OpenRegularForReading(const std::string& path, int* error, LinksFollowed links = LinksFollowed::kAll);

// For a crash handler: the same open with system calls only (no allocation,
// no lock, nothing said); -1 with the reason in errno.
int OpenRegularForReadingSignalSafe(const char* path);

// Whether the path opens for reading as above (the file is closed again).
bool CanReadRegularFile(const std::string& path);

// The whole of a regular file opened as above, at most `limit` bytes: a
// larger one is refused unread (EFBIG).
bool ReadRegularFile(const std::string& path, std::string* bytes, int* error,
                     std::size_t limit = std::size_t{256} << 20);

// The first `count` bytes of a regular file opened as above (all of a
// shorter one), for a look at a file of any size: a preview, a viewer.
bool ReadRegularFileStart(const std::string& path, std::size_t count, std::string* bytes, int* error);

// A regular file opened as above, as a stdio stream: `mode` is fopen's for
// reading ("r", "rb", with "e" or not). Null, with the reason in *error and
// errno, for what OpenRegularForReading refuses.
std::FILE* OpenRegularFileForReading(const std::string& path, const char* mode = "rb", int* error = nullptr);
// The same for a C caller's path, which may be null (ENOENT then).
inline std::FILE* OpenRegularFileForReading(const char* path, const char* mode = "rb", int* error = nullptr) {
  return OpenRegularFileForReading(std::string(path != nullptr ? path : ""), mode, error);
}

// The path a relative name stands for, the working folder's path before it
// (an absolute one as it is; a relative one as it is when the working
// folder's path cannot be told, removed since): how the doors judge a name,
// and how the program names what it was given.
std::string AbsolutePath(const std::string& path);

// Runs `hook` with the path between the look at a name and its open, so
// that a test can put something else at the name just then; null, as the
// program keeps it, runs nothing (tests).
void SetBetweenLookAndOpenForTests(void (*hook)(const char* path));

// A handle on a folder, for looking at and removing what it holds by name
// relative to it (fstatat, unlinkat) while the path may change: opened for
// no reading nor writing (O_PATH), so that nothing in it is opened and
// nothing waits. Close-on-exec; -1 with the reason in *error (ENOTDIR for
// anything but a folder).
int OpenFolderHandle(const std::string& path, int* error);

// A handle on the entry `name` of the folder `folder_fd` itself, a link
// not followed (O_PATH | O_NOFOLLOW): for looking at what stands there, or
// reaching a socket through /proc/self/fd, by the file found rather than
// by its name. Nothing is opened for reading and nothing waits.
// Close-on-exec; -1 with the reason in *error.
int OpenEntryHandle(int folder_fd, const char* name, int* error);

// A descriptor for listing the folder that the handle `folder_fd` holds
// (fdopendir): the very folder held, never a name looked up again, opened
// for reading as a folder only (anything else is refused). Close-on-exec;
// -1 with the reason in *error.
int OpenFolderListing(int folder_fd, int* error);

}  // namespace platform
