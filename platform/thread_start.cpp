/*
 * Gives a thread its own alternate signal stack and starts threads that have one. The constructor
 * maps and registers the memory, and the destructor undoes it on the same thread, since
 * sigaltstack acts on the calling thread.
 */
#include "platform/thread_start.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace platform {

AltSignalStack::AltSignalStack() {
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t guard = page > 0 ? static_cast<std::size_t>(page) : 4096;
  const std::size_t size = kAltSignalStackSize + guard;
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return;
  // The lowest page stays unmapped for reading and writing: a handler that
  // overruns the stack faults instead of writing over other memory.
  ::mprotect(memory, guard, PROT_NONE);
  stack_t stack{};
  stack.ss_sp = static_cast<char*>(memory) + guard;
  stack.ss_size = kAltSignalStackSize;
  stack_t previous{};
  if (::sigaltstack(&stack, &previous) != 0) {
    ::munmap(memory, size);
    return;
  }
  // Set only once the stack is registered; a null memory_ tells the destructor there is nothing to
  // undo.
  memory_ = memory;
  mapped_ = size;
  previous_sp_ = previous.ss_sp;
  previous_size_ = previous.ss_size;
  previous_flags_ = previous.ss_flags & SS_DISABLE;
}

AltSignalStack::~AltSignalStack() {
  if (memory_ == nullptr) return;
  stack_t previous{};
  previous.ss_sp = previous_sp_;
  previous.ss_size = previous_size_;
  previous.ss_flags = previous_flags_;
  // With no earlier stack, the alternate stack is disabled before its memory is unmapped.
  if (previous_flags_ != 0) {
    previous.ss_sp = nullptr;
    previous.ss_size = 0;
  }
  ::sigaltstack(&previous, nullptr);
  ::munmap(memory_, mapped_);
}

std::thread StartThread(std::function<void()> body) {
  return std::thread([body = std::move(body)] {
    // Declared before body() runs, so it outlasts it.
    const AltSignalStack stack;
    body();
  });
}

}  // namespace platform
