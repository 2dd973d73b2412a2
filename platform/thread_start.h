#pragma once
// Threads of the program. A stack overflow is caught by the crash handler on
// an alternate signal stack, and each thread needs its own: every thread the
// program starts goes through StartThread, which gives it one for its life.

#include <cstddef>
#include <functional>
#include <thread>

namespace platform {

// The size of the alternate signal stack of a thread (a guard page below it
// is not counted).
constexpr std::size_t kAltSignalStackSize = 64 * 1024;

// Gives the calling thread an alternate signal stack for the life of the
// object; the one it had before (none, or one of the runtime's) comes back
// at its end. Without memory the thread just keeps what it had.
class AltSignalStack {
 public:
  AltSignalStack();
  ~AltSignalStack();
  AltSignalStack(const AltSignalStack&) = delete;
  AltSignalStack& operator=(const AltSignalStack&) = delete;

  bool installed() const { return memory_ != nullptr; }

 private:
  void* memory_ = nullptr;
  std::size_t mapped_ = 0;
  void* previous_sp_ = nullptr;
  std::size_t previous_size_ = 0;
  int previous_flags_ = 0;
};

// A std::thread that runs body on an alternate signal stack of its own.
// Throws std::system_error when the thread cannot start, as std::thread does.
std::thread StartThread(std::function<void()> body);

}  // namespace platform
