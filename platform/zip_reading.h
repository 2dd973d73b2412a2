#pragma once
// A ZIP archive read through the read door: minizip is handed the stream the
// door opened instead of the archive's name, so that a FIFO or a device at
// that name is refused at once, never waited on.

#include <unzip.h>

#include <string>

namespace platform {

// The archive at the path, opened as OpenRegularForReading opens a file.
// Null when the door refuses it (the reason in *error) or when it is no
// archive minizip reads (*error 0). unzClose closes the archive and its file.
unzFile OpenZipForReading(const std::string& path, int* error = nullptr);

}  // namespace platform
