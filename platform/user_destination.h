#pragma once
// Destinations the user names for what a run writes (the batch result, a
// settings file asked for): judged where the write lands, and opened there.

#include <sys/stat.h>

#include <string>

namespace platform {

// For a destination the user names for lines (the batch result file): as
// OpenRegularForWriting, but an existing FIFO or character device is the
// user's choice and is opened too (a FIFO without a reader fails at once with
// ENXIO), unless it stands in a sticky world-writable folder and is another
// user's (EACCES): it may be waiting there for the user's lines. A folder
// (EISDIR), a socket or a block device (ENOTSUP) can never take a line and
// are refused.
int OpenUserDestinationForWriting(const std::string& path, int flags, int* error);

// For lines a run writes anew to a destination the user names (the batch
// result file): the links are followed as ResolveReplaceDestination follows
// them (one another user planted is refused) to the file they name, whose
// path *target gets. An old regular file there is replaced by a new, empty
// one, open for reading and writing, that takes its permission bits, group,
// ACL and extended attributes before it takes its name (as ReplacingWrite
// does): another hard link to the old file keeps its data, and what appears
// at the name meanwhile is never opened. One no copy can stand in for (as
// ReplacingWrite finds it) is emptied in place instead. A missing file is
// made with 0666 less the umask. A FIFO or a character device is the user's choice and is
// opened, for writing, as OpenUserDestinationForWriting opens it. -1, with
// the reason in *error and errno, for what that function refuses or when
// the new file cannot be made.
//
// With `judged` (what JudgeDestination told of the same path), the file is
// made only where that judgement holds: the folder the walk holds must be
// the one judged (by its identity, unless it was made for the look), and
// the name in it must not have become one of the program's own files;
// otherwise ESTALE, and nothing is made. The folder is held from the look
// to the rename: the write lands where it was judged.
struct Landing;
int OpenUserDestinationAnew(const std::string& path, std::string* target, int* error,
                            const Landing* judged = nullptr);

// Where a write to a destination the user names lands, told before anything
// is written: the path is walked as the doors walk it to write, the folders
// it names that are missing are made on the way (so that "new/../file"
// lands where the made folder leads) and taken back once it is judged, and
// the name it ends at is looked at in the folder then held.
struct Landing {
  std::string target;     // the path of that name, through the user's links
  bool exists = false;    // something stands at the name
  struct stat st {};      // what stands there
  bool own = false;       // the name is one of the program's own files (own_files.h)
  std::string own_path;   // the path the program knows it by
  struct stat folder {};  // the folder the name was judged in
  bool folder_made = false;  // made for the look (and taken back)
};
// False, with the reason in *error, when the walk cannot reach the name (a
// link another user planted, a folder that cannot be made): the write is
// refused then too. A file there its owner may not write is reached and
// judged, *error telling EACCES.
bool JudgeDestination(const std::string& path, Landing* landing, int* error = nullptr);

}  // namespace platform
