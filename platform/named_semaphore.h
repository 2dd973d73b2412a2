#pragma once
// A counting semaphore known by name to every process of one user, in place
// of a Windows named semaphore. The name is made private to the user by
// adding the user id, so the sessions of different users never share it.
// The first process to open it sets its initial count; later ones open the
// existing one. It outlives the processes, as a POSIX named semaphore does.

#include <semaphore.h>

#include <string>

namespace platform {

class NamedSemaphore {
 public:
  NamedSemaphore() = default;
  ~NamedSemaphore();
  NamedSemaphore(const NamedSemaphore&) = delete;
  NamedSemaphore& operator=(const NamedSemaphore&) = delete;

  // Opens the semaphore, creating it with the initial count (at most
  // maximum_count, as Windows asks) when no process has. False on failure.
  bool Open(const std::string& name, unsigned initial_count);
  bool IsOpen() const { return sem_ != SEM_FAILED; }
  // The name in the system's namespace ("/<name>.<uid>").
  const std::string& system_name() const { return system_name_; }

  // Takes one unit, waiting at most that many milliseconds; true when taken.
  bool Wait(unsigned milliseconds);
  // Gives one unit back; false when the count would pass the maximum of 1
  // that every semaphore of the program has.
  bool Release();
  // Removes the name from the system (tests); processes that have it open
  // keep their handle.
  bool Unlink();

  static std::string SystemNameFor(const std::string& name);

 private:
  sem_t* sem_ = SEM_FAILED;
  std::string system_name_;
};

}  // namespace platform
