/*
 * Turns notices into lines on standard error, either at once or after a hold. While holding,
 * TellDoorNotice queues copies; SetDoorNoticeTeller ends the hold and tells them in order. One
 * mutex guards the shared state, and lines are written outside it.
 */
#include "platform/door_notices.h"

#include <errno.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Has no destructor to run, so it can still be read after the static Notices is destroyed.
constinit std::atomic<bool> notices_gone{false};

struct Notices {
  // A run that held its lines and never set a teller still tells them.
  ~Notices() {
    // Set first, so a notice that comes later during exit gets null from TheNotices and is told
    // directly in the default words.
    notices_gone.store(true);
    for (const DoorNotice& n : held) Tell(DefaultDoorNoticeLine(n));
  }
  static void Tell(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
    std::fflush(stderr);
  }
  std::mutex mutex;
  bool holding = false;
  DoorNoticeTeller teller = nullptr;
  std::vector<DoorNotice> held;
};

Notices* TheNotices() {
  static Notices notices;
  return notices_gone.load() ? nullptr : &notices;
}

}  // namespace

std::string DefaultDoorNoticeLine(const DoorNotice& n) {
  switch (n.kind) {
    case DoorNotice::Kind::kLeftAsAnotherUsers:
      return n.path + " is left as it is: " + n.part + " belongs to " + n.owner +
             ", not to the user the program runs as";
    case DoorNotice::Kind::kFolderNotRead:
      return n.path + " is not a regular file (a folder): not read";
    case DoorNotice::Kind::kNotRegularNotRead:
      return n.path + " is not a regular file (a FIFO, a device or a socket): not read";
    case DoorNotice::Kind::kReplacedNotRead:
      return n.path + " was replaced while it was opened: not read";
  }
  return n.path;
}

void HoldDoorNotices() {
  Notices* notices = TheNotices();
  if (notices == nullptr) return;
  std::lock_guard<std::mutex> lock(notices->mutex);
  // Once a teller is set, a later hold has no effect.
  if (notices->teller == nullptr) notices->holding = true;
}

void SetDoorNoticeTeller(DoorNoticeTeller teller) {
  Notices* notices = TheNotices();
  if (notices == nullptr) return;
  std::vector<DoorNotice> held;
  {
    std::lock_guard<std::mutex> lock(notices->mutex);
    notices->teller = teller;
    notices->holding = false;
    held.swap(notices->held);
  }
  // Told after the lock is released, so a teller that itself raises a notice does not deadlock on
  // the mutex.
  for (const DoorNotice& n : held) Notices::Tell(teller != nullptr ? teller(n) : DefaultDoorNoticeLine(n));
}

void TellDoorNotice(const DoorNotice& notice) {
  Notices* notices = TheNotices();
  DoorNoticeTeller teller = nullptr;
  if (notices != nullptr) {
    std::lock_guard<std::mutex> lock(notices->mutex);
    if (notices->holding) {
      notices->held.push_back(notice);
      return;
    }
    teller = notices->teller;
  }
  Notices::Tell(teller != nullptr ? teller(notice) : DefaultDoorNoticeLine(notice));
}

}  // namespace platform
