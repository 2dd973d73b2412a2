/*
 * Keeps one process-wide table of windows and one queue of posted messages under a single mutex.
 * Sending looks the handle up and runs the handler at once on the calling thread; posting queues
 * the message, then calls the listener. Dispatching a queued message goes through the same lookup,
 * so one meant for a window destroyed meanwhile is dropped. Message numbers for names come from a
 * separate table with its own mutex.
 */
#include "platform/message_bus.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace platform {
namespace {

// windows and objects hold the same set, by handle and by address: Create and Destroy must change
// both under one lock.
struct Bus {
  std::mutex mutex;
  std::unordered_map<WindowHandle, Window*> windows;
  std::unordered_set<const Window*> objects;
  std::deque<Message> queue;
  // Only counts up, from above kNoWindow: the first windows get 0x100, 0x101 and 0x102, and a
  // destroyed one's handle is not given again.
  WindowHandle next_handle = 0x100;
  // Written under the mutex; read without it when there is none, so that
  // the notices a run with no window sends (a lamp a frame) cost no lock.
  std::atomic<WindowHandle> main_window{kNoWindow};
  std::function<void()> listener;
};

Bus& TheBus() {
  static Bus* bus = new Bus();  // lives to the end of the process, past static destructors
  return *bus;
}

}  // namespace

Window::~Window() {
  Destroy();
}

WindowHandle Window::Create() {
  Bus& bus = TheBus();
  std::lock_guard<std::mutex> lock(bus.mutex);
  if (handle_ == kNoWindow) {
    handle_ = bus.next_handle++;
    bus.windows[handle_] = this;
    bus.objects.insert(this);
  }
  return handle_;
}

void Window::Destroy() {
  Bus& bus = TheBus();
  std::lock_guard<std::mutex> lock(bus.mutex);
  if (handle_ != kNoWindow) {
    bus.windows.erase(handle_);
    bus.objects.erase(this);
    if (bus.main_window.load(std::memory_order_relaxed) == handle_) bus.main_window.store(kNoWindow);
    handle_ = kNoWindow;
  }
}

// A new window created at a destroyed one's address counts as live; only the handle tells the two
// apart.
bool IsLiveWindowObject(const Window* window) {
  if (window == nullptr) return false;
  Bus& bus = TheBus();
  std::lock_guard<std::mutex> lock(bus.mutex);
  return bus.objects.count(window) != 0;
}

bool IsWindowAlive(WindowHandle handle) {
  return WindowFromHandle(handle) != nullptr;
}

Window* WindowFromHandle(WindowHandle handle) {
  if (handle == kNoWindow) return nullptr;
  Bus& bus = TheBus();
  std::lock_guard<std::mutex> lock(bus.mutex);
  auto it = bus.windows.find(handle);
  return it == bus.windows.end() ? nullptr : it->second;
}

// 0 may also be the handler's own answer, so it does not prove that the window is gone.
LResult SendWindowMessage(WindowHandle handle, unsigned id, WParam wparam, LParam lparam) {
  Window* window = WindowFromHandle(handle);
  if (window == nullptr) return 0;
  return window->HandleMessage(id, wparam, lparam);
}

bool PostWindowMessage(WindowHandle handle, unsigned id, WParam wparam, LParam lparam) {
  Bus& bus = TheBus();
  std::function<void()> listener;
  {
    std::lock_guard<std::mutex> lock(bus.mutex);
    if (bus.windows.count(handle) == 0) return false;
    bus.queue.push_back(Message{handle, id, wparam, lparam});
    // Copied so that it runs after the lock is released: a listener that drains the queue takes
    // this same mutex, which is not recursive, and would deadlock under it.
    listener = bus.listener;
  }
  if (listener) listener();
  return true;
}

void PostQuitMessage(int exit_code) {
  Bus& bus = TheBus();
  std::function<void()> listener;
  {
    std::lock_guard<std::mutex> lock(bus.mutex);
    // Addressed to no window, so dispatching it does nothing: the draining loop has to look for
    // kMsgQuit itself and take the exit code from wparam.
    bus.queue.push_back(Message{kNoWindow, kMsgQuit, static_cast<WParam>(exit_code), 0});
    listener = bus.listener;
  }
  if (listener) listener();
}

bool PeekQueuedMessage(Message* out, bool remove) {
  Bus& bus = TheBus();
  std::lock_guard<std::mutex> lock(bus.mutex);
  if (bus.queue.empty()) return false;
  if (out != nullptr) *out = bus.queue.front();
  if (remove) bus.queue.pop_front();
  return true;
}

LResult DispatchQueuedMessage(const Message& message) {
  return SendWindowMessage(message.window, message.id, message.wparam, message.lparam);
}

std::size_t QueuedMessageCount() {
  Bus& bus = TheBus();
  std::lock_guard<std::mutex> lock(bus.mutex);
  return bus.queue.size();
}

void SetMainWindow(WindowHandle handle) {
  Bus& bus = TheBus();
  std::lock_guard<std::mutex> lock(bus.mutex);
  bus.main_window.store(handle);
}

WindowHandle MainWindow() {
  Bus& bus = TheBus();
  if (bus.main_window.load() == kNoWindow) return kNoWindow;
  std::lock_guard<std::mutex> lock(bus.mutex);
  // Read again, since it may have changed before the lock was taken. SetMainWindow accepts any
  // handle, so the table decides here whether it names a window.
  const WindowHandle main_window = bus.main_window.load(std::memory_order_relaxed);
  if (main_window != kNoWindow && bus.windows.count(main_window) == 0) return kNoWindow;
  return main_window;
}

void SetPostListener(std::function<void()> listener) {
  Bus& bus = TheBus();
  std::lock_guard<std::mutex> lock(bus.mutex);
  bus.listener = std::move(listener);
}

void ResetMessageBus() {
  Bus& bus = TheBus();
  std::lock_guard<std::mutex> lock(bus.mutex);
  bus.queue.clear();
  bus.main_window.store(kNoWindow);
  bus.listener = nullptr;
}

}  // namespace platform

namespace platform {
namespace {

constexpr unsigned kFirstRegisteredMessage = 0xC000;
constexpr unsigned kRegisteredMessageCount = 0x4000;

// FNV-1a over the name folded to upper case: the number depends on the name
// alone, so separate processes agree without talking to each other.
unsigned HashOfName(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) {
    // Unsigned, so that a byte above 0x7F does not sign-extend into the upper bits of the hash.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 'a' + 'A');
    hash ^= u;
    hash *= 16777619u;
  }
  return hash % kRegisteredMessageCount;
}

// Folds exactly the letters HashOfName folds, so names that differ only in case share both slot
// and key.
std::string UpperAscii(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

unsigned RegisterWindowMessage(std::string_view name) {
  static std::mutex mutex;
  static auto* numbers = new std::unordered_map<unsigned, std::string>();
  std::lock_guard<std::mutex> lock(mutex);
  const std::string key = UpperAscii(name);
  unsigned slot = HashOfName(name);
  // Two names of one process that fall on the same number: the later one
  // takes the next free number.
  for (unsigned tries = 0; tries < kRegisteredMessageCount; ++tries) {
    auto it = numbers->find(slot);
    if (it == numbers->end()) {
      numbers->emplace(slot, key);
      return kFirstRegisteredMessage + slot;
    }
    if (it->second == key) return kFirstRegisteredMessage + slot;
    // Wraps at the end of the range: after slot 0x3FFF (number 0xFFFF) comes slot 0 (0xC000).
    slot = (slot + 1) % kRegisteredMessageCount;
  }
  return 0;
}

}  // namespace platform
