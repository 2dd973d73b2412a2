#pragma once
// In-process stand-in for window handles and window messages.
//
// The program's subsystems notify windows by message number (WM_USER + n) and
// must never reach a window that has already been closed. Windows register on
// this bus and get a handle that is never reused; sending to a handle that is
// no longer registered does nothing. Posted messages go to one queue that the
// user-interface thread drains; posting is safe from any thread.

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

using WindowHandle = std::uintptr_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

constexpr WindowHandle kNoWindow = 0;

// Message numbers the program relies on.
constexpr unsigned kMsgQuit = 0x0012;
constexpr unsigned kMsgKeyDown = 0x0100;
constexpr unsigned kMsgKeyUp = 0x0101;
constexpr unsigned kMsgCommand = 0x0111;
constexpr unsigned kMsgDeviceChange = 0x0219;
constexpr unsigned kMsgLButtonDown = 0x0201;
constexpr unsigned kMsgRButtonDblClk = 0x0206;
constexpr unsigned kMsgUser = 0x0400;

struct Message {
  WindowHandle window = kNoWindow;
  unsigned id = 0;
  WParam wparam = 0;
  LParam lparam = 0;
};

// A receiver of messages. Create() gives it a handle; Destroy() (or the
// destructor) takes the handle away while the object may live on.
class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  WindowHandle Create();
  void Destroy();
  WindowHandle handle() const { return handle_; }

  virtual LResult HandleMessage(unsigned id, WParam wparam, LParam lparam) = 0;

 private:
  WindowHandle handle_ = kNoWindow;
};

// True when the pointer is a window object that exists now. Compares the
// pointer only: a stale pointer is never dereferenced.
bool IsLiveWindowObject(const Window* window);
bool IsWindowAlive(WindowHandle handle);
Window* WindowFromHandle(WindowHandle handle);

// Delivers at once on the calling thread; 0 when the window is gone.
LResult SendWindowMessage(WindowHandle handle, unsigned id, WParam wparam, LParam lparam);
// Queues for the user-interface thread; false when the window is gone.
bool PostWindowMessage(WindowHandle handle, unsigned id, WParam wparam, LParam lparam);
void PostQuitMessage(int exit_code);

// Queue access for the pumping functions.
bool PeekQueuedMessage(Message* out, bool remove);
// Delivers a queued message to its window (dropped when the window is gone).
LResult DispatchQueuedMessage(const Message& message);
std::size_t QueuedMessageCount();

// The program's main window (status line, session notices).
void SetMainWindow(WindowHandle handle);
WindowHandle MainWindow();

// Called after every post, from the posting thread, so that a GUI event
// loop can wake up and drain the queue.
void SetPostListener(std::function<void()> listener);

// The number of a message known by name, as every process of the user's
// session sees it: the same name always gives the same number, in 0xC000 to
// 0xFFFF. Names differ in case-insensitive ASCII comparison, as Windows' do.
unsigned RegisterWindowMessage(std::string_view name);

// Drops every registration and queued message (tests).
void ResetMessageBus();

}  // namespace platform
