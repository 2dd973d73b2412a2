#pragma once
// What long operations of the Qt-free layers ask of the user-interface loop
// besides the host's boxes: the communication pointer's resource, waiting
// for a child process while the loop keeps running, and a repaint of the
// main window. The window layer installs the loop's side at start-up; until
// then (batch mode, tests) the wait blocks and the repaint does nothing.

namespace platform {

// The pointer of a request to a device or an action on it (with
// ScopedCursor); the system's wait pointer and a send's are in ui_host.h.
constexpr int kCursorComunicacion = 246;

// Waits for a child process to end and gives its status as waitpid reports
// it, -1 when it cannot be waited for.
using ChildWaiter = int (*)(int pid);
// Repaints the main window and every window inside it.
using MainWindowRepainter = void (*)();

// Null puts the default back.
void SetChildWaiter(ChildWaiter waiter);
void SetMainWindowRepainter(MainWindowRepainter repainter);

int WaitForChild(int pid);
void RepaintMainWindow();
// The default wait: waitpid, blocking, retried when a signal interrupts it.
int WaitForChildBlocking(int pid);

}  // namespace platform
