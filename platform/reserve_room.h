#pragma once
// Room held on the file system for bytes a file will still take, so that a
// full disk shows before a step that cannot be undone, not after it.

#include <sys/types.h>

namespace platform {

// Whether `size` bytes written at `end` would pass the process's file size
// limit (ulimit -f): such a write is cut short, and one at the limit ends
// the process by its signal (SIGXFSZ) unless the program ignores it. Every
// writer here asks first and refuses it (EFBIG), as a full disk, so that the
// limit never ends a caller. System calls only: a crash handler may call it.
bool PassesFileSizeLimit(off_t end, off_t size);

// How the caller goes on to use the room it holds.
enum class RoomUse {
  // Lines added at the file's end as they come.
  kAppended,
  // The file written from some place up to past `end`, then cut to its new
  // end (a new copy put over an old file, a report written from its start).
  kWrittenOver,
};

// Holds `size` bytes of room after `end` (the file's size) in the regular
// file open for writing on fd; the size itself stays, and the room is given
// back by truncating the file to its size. Where the file system cannot hold
// room (EOPNOTSUPP: ext2, some others), that many bytes are written after
// the end and flushed: for kWrittenOver they stay there, zeros the caller
// writes over and cuts away (the file ends `size` bytes later meanwhile), so
// that the room is still the file's when its bytes come; for kAppended,
// whose lines must follow the end, they are taken away again: the disk had
// the room a moment ago. A failure leaves the file at `end`. 0, or the
// system's reason (ENOSPC on a full disk, EFBIG when the room passes the
// process's file size limit, which holding it would not show). System calls
// only: a crash handler may call it.
int ReserveRoomAfterEnd(int fd, off_t end, off_t size, RoomUse use = RoomUse::kAppended);

}  // namespace platform
