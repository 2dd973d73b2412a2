#pragma once
// Room held on the file system for bytes a file will still take, so that a
// full disk shows before a step that cannot be undone, not after it.

#include <sys/types.h>

namespace platform {

// Holds `size` bytes of room after `end` (the file's size) in the regular
// file open for writing on fd; the size itself stays, and the room is given
// back by truncating the file to its size. Where the file system cannot hold
// room (EOPNOTSUPP), that many bytes are written after the end, flushed and
// taken away again: it had the room a moment ago. 0, or the system's reason
// (ENOSPC on a full disk, EFBIG when the room passes the process's file size
// limit, which holding it would not show). System calls only: a crash
// handler may call it.
int ReserveRoomAfterEnd(int fd, off_t end, off_t size);

}  // namespace platform
