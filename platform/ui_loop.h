#pragma once
// What long operations of the Qt-free layers ask of the user-interface loop
// besides the host's boxes: the communication pointer's resource, waiting
// for a child process while the loop keeps running, and a repaint of the
// main window, and work handed to the loop to run once the event in hand is
// done. The window layer installs the loop's side at start-up; until then
// (batch mode, tests) the wait blocks, the repaint does nothing and handed
// work runs at once.

#include <functional>

namespace platform {

// The pointer of a request to a device or an action on it (with
// ScopedCursor); the system's wait pointer and a send's are in ui_host.h.
constexpr int kCursorComunicacion = 246;

// Waits for a child process to end and gives its status as waitpid reports
// it, -1 when it cannot be waited for.
using ChildWaiter = int (*)(int pid);
// Repaints the main window and every window inside it.
using MainWindowRepainter = void (*)();

// Queues work for the user-interface loop, to run after the event it is
// handling now.
using LaterRunner = void (*)(std::function<void()> work);

// Null puts the default back.
void SetChildWaiter(ChildWaiter waiter);
void SetMainWindowRepainter(MainWindowRepainter repainter);
void SetLaterRunner(LaterRunner runner);

int WaitForChild(int pid);
void RepaintMainWindow();
// Runs the work from the loop once the event in hand is done; without a
// loop, at once.
void RunLater(std::function<void()> work);
// The default wait: waitpid, blocking, retried when a signal interrupts it.
int WaitForChildBlocking(int pid);

}  // namespace platform
