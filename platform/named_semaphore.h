#pragma once
// A binary semaphore known by name to every process of one user, in place of
// a Windows named semaphore. It is held as an advisory lock on a file of that
// name in the user's runtime folder, so the kernel drops it when the holding
// process ends in any way: a run killed mid-job leaves no unit taken for good
// (a POSIX named semaphore would). Any thread of the holder may give it back.

#include <mutex>
#include <string>

namespace platform {

class NamedSemaphore {
 public:
  NamedSemaphore() = default;
  ~NamedSemaphore();
  NamedSemaphore(const NamedSemaphore&) = delete;
  NamedSemaphore& operator=(const NamedSemaphore&) = delete;

  // Names the semaphore, free unless some process holds it; the file is
  // made when missing. False when that cannot be done.
  bool Open(const std::string& name);
  bool IsOpen() const { return !path_.empty(); }
  // The lock file: "<name>.lock" in $XDG_RUNTIME_DIR, else in a folder of
  // the temporary folder private to the user ("/tmp/setara-<uid>"); empty
  // when neither can be had.
  const std::string& system_name() const { return path_; }

  // Takes the unit, waiting at most that many milliseconds; true when taken.
  // A holder waiting again waits like any other.
  bool Wait(unsigned milliseconds);
  // Gives the unit back; false when this object does not hold it (the
  // maximum count of every semaphore of the program is 1).
  bool Release();
  // Removes the file (tests).
  bool Unlink();

  static std::string SystemNameFor(const std::string& name);

 private:
  bool TryTake();

  std::string path_;
  std::mutex mutex_;
  int held_ = -1;  // the descriptor whose lock is the taken unit
};

}  // namespace platform
