#pragma once
// The state of the modifier keys at the moment of the call. The GUI installs a
// source that asks the windowing system; batch mode and tests use the settable
// state, in which no key is held until someone says so.

#include <atomic>

namespace platform {

enum class ModifierKey { kShift = 0, kControl = 1, kAlt = 2 };

class KeyStateSource {
 public:
  virtual ~KeyStateSource() = default;
  virtual bool IsHeld(ModifierKey key) const = 0;
};

class SettableKeyState : public KeyStateSource {
 public:
  bool IsHeld(ModifierKey key) const override;
  void SetHeld(ModifierKey key, bool held);
  void ReleaseAll();

 private:
  std::atomic<bool> held_[3] = {false, false, false};
};

// Installs a source (not owned); null puts the settable default back.
// Returns the previous source.
KeyStateSource* SetKeyStateSource(KeyStateSource* source);
SettableKeyState& DefaultKeyState();
bool IsKeyHeld(ModifierKey key);

}  // namespace platform
