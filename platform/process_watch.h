#pragma once
// Watching a process that is not our child (one started detached) until it
// ends, as a process handle lets Windows wait for any process. Forgetting it
// never stops it.

namespace platform {

class ProcessWatch {
 public:
  ProcessWatch() = default;
  ~ProcessWatch();
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;

  // Starts watching the process. A process that has already gone counts as
  // watched and ended. False (and *error) when it cannot be watched.
  bool Watch(long pid, int* error);
  bool IsWatching() const { return watching_; }
  // Waits up to that many milliseconds: 1 the process ended, 0 it still
  // runs, -1 the wait failed (*error).
  int Wait(int milliseconds, int* error);
  void Forget();

 private:
  int fd_ = -1;
  bool watching_ = false;
};

}  // namespace platform
