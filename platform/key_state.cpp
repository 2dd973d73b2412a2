/*
 * Answers modifier-key queries through one process-wide atomic pointer to a source, falling back
 * to a settable state, built on first use, while that pointer is null.
 */
#include "platform/key_state.h"

namespace platform {
namespace {

std::atomic<KeyStateSource*> g_source{nullptr};

}  // namespace

bool SettableKeyState::IsHeld(ModifierKey key) const {
  return held_[static_cast<int>(key)].load();
}

void SettableKeyState::SetHeld(ModifierKey key, bool held) {
  held_[static_cast<int>(key)].store(held);
}

void SettableKeyState::ReleaseAll() {
  for (auto& h : held_) h.store(false);
}

SettableKeyState& DefaultKeyState() {
  static SettableKeyState* state = new SettableKeyState();  // outlives static destructors
  return *state;
}

KeyStateSource* SetKeyStateSource(KeyStateSource* source) {
  KeyStateSource* previous = g_source.exchange(source);
  // Null is never returned, so a caller can pass the result back later to restore the earlier
  // answers.
  return previous != nullptr ? previous : &DefaultKeyState();
}

bool IsKeyHeld(ModifierKey key) {
  KeyStateSource* source = g_source.load();
  if (source == nullptr) source = &DefaultKeyState();
  return source->IsHeld(key);
}

}  // namespace platform
