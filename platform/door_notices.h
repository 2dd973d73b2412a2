#pragma once
// What the doors tell the user, on standard error, of a file they left
// alone: a name the program keeps that another user's link or file stands
// at, a file that is no regular file, one replaced while it was opened. The
// program tells it in the run's language: its lines wait from the start
// until it knows that language, and are told then.

#include <string>

namespace platform {

struct DoorNotice {
  enum class Kind {
    kLeftAsAnotherUsers,   // `path` is left as it is: `part` belongs to `owner`
    kFolderNotRead,        // `path` is a folder: not read
    kNotRegularNotRead,    // `path` is a FIFO, a device or a socket: not read
    kReplacedNotRead,      // `path` was replaced while it was opened: not read
  };
  Kind kind = Kind::kLeftAsAnotherUsers;
  std::string path;
  std::string part;
  std::string owner;  // the user's name, or the id in digits
};

// The line of a notice, without the program's name before it.
using DoorNoticeTeller = std::string (*)(const DoorNotice& notice);

// The lines in the doors' own words, as they are told when nobody set a
// teller.
std::string DefaultDoorNoticeLine(const DoorNotice& notice);

// From now on the notices wait for the teller (the program's start, before
// the run's language is known). A run that never sets one tells them in the
// doors' own words as it ends.
void HoldDoorNotices();

// The teller from now on (null: the doors' own words); the notices held so
// far are told with it, in their order, and none waits any more.
void SetDoorNoticeTeller(DoorNoticeTeller teller);

// Tells the notice on standard error as "<program>: <line>", now or, while
// they are held, once the teller is set.
void TellDoorNotice(const DoorNotice& notice);

}  // namespace platform
