/*
 * Holds one process-wide cancel state in atomics, so a request from one thread is seen by the
 * transfer polling in another. Closing keeps a request readable until the next open clears it.
 */
#include "platform/cancel_source.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<CancelObserver*> g_observer{nullptr};
std::atomic<bool> g_open{false};
std::atomic<bool> g_requested{false};

}  // namespace

void SetCancelObserver(CancelObserver* observer) {
  g_observer.store(observer);
}

void OpenCancel(bool receiving) {
  // Cleared before the observer runs, so a request made from inside CancelOpened is kept.
  g_requested.store(false);
  g_open.store(true);
  if (CancelObserver* o = g_observer.load()) o->CancelOpened(receiving);
}

void CloseCancel() {
  // The exchange lets only one close of an open cancel reach the observer.
  if (!g_open.exchange(false)) return;
  if (CancelObserver* o = g_observer.load()) o->CancelClosed();
}

bool CancelIsOpen() {
  return g_open.load();
}

void RequestCancel() {
  g_requested.store(true);
}

bool CancelRequested() {
  return g_requested.load();
}

void PollCancel() {
  if (CancelObserver* o = g_observer.load()) o->CancelPolled();
}

void ResetCancel() {
  g_observer.store(nullptr);
  g_open.store(false);
  g_requested.store(false);
}

}  // namespace platform
