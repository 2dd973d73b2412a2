#pragma once
// Reading a file the program expects to be a regular file (its INI, the
// users file, caches, lists, language files, schemas, pictures) without
// ever waiting on something else put at its name: a FIFO with no writer
// would hold the open for ever, a device or a FIFO the reads.

#include <cstddef>
#include <string>

namespace platform {

// Opens the path for reading as a regular file: opened without waiting,
// looked at through the descriptor, refused unless it is a regular file,
// then made blocking again. The descriptor is close-on-exec; -1 with the
// reason in *error (the system's, ENOTSUP for a FIFO, a device or a socket,
// EISDIR for a folder). A path that is there but is no regular file is
// named on standard error, once per path, so that the user learns which
// file was not read.
int OpenRegularForReading(const std::string& path, int* error);

// The whole of a regular file opened as above, at most `limit` bytes: a
// larger one is refused unread (EFBIG).
bool ReadRegularFile(const std::string& path, std::string* bytes, int* error,
                     std::size_t limit = std::size_t{256} << 20);

}  // namespace platform
