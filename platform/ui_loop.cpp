/*
 * Three atomic function pointers stand between callers and the loop. Each call loads its pointer
 * once and uses that copy, so a setter on another thread cannot slip a null in between the test
 * and the call.
 */
#include "platform/ui_loop.h"

#include <sys/types.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <utility>

namespace platform {
namespace {

std::atomic<ChildWaiter> g_waiter{nullptr};
std::atomic<MainWindowRepainter> g_repainter{nullptr};
std::atomic<LaterRunner> g_later{nullptr};

}  // namespace

void SetChildWaiter(ChildWaiter waiter) {
  g_waiter.store(waiter);
}

void SetMainWindowRepainter(MainWindowRepainter repainter) {
  g_repainter.store(repainter);
}

void SetLaterRunner(LaterRunner runner) {
  g_later.store(runner);
}

int WaitForChildBlocking(int pid) {
  int status = 0;
  while (::waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
    // A signal only restarts the wait. Otherwise the raw status is returned, so on Linux an exit
    // code of 3 arrives as 3 << 8 = 768.
    if (errno != EINTR) return -1;
  }
  return status;
}

int WaitForChild(int pid) {
  const ChildWaiter waiter = g_waiter.load();
  return waiter != nullptr ? waiter(pid) : WaitForChildBlocking(pid);
}

void RepaintMainWindow() {
  if (const MainWindowRepainter repainter = g_repainter.load()) repainter();
}

void RunLater(std::function<void()> work) {
  // Calling an empty std::function would throw, so empty work is dropped.
  if (!work) return;
  if (const LaterRunner runner = g_later.load()) {
    runner(std::move(work));
  } else {
    work();
  }
}

}  // namespace platform
