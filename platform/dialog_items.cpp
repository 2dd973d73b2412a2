/*
 * Keeps texts in a map by control id; reading an unknown id returns empty text and adds no entry.
 */
#include "platform/dialog_items.h"

namespace platform {

std::string MemoryDialogItems::ItemText(int control_id) const {
  auto it = texts_.find(control_id);
  return it != texts_.end() ? it->second : std::string();
}

void MemoryDialogItems::SetItemText(int control_id, std::string_view text) {
  texts_[control_id] = std::string(text);
}

}  // namespace platform
