#pragma once
// The controls of an open dialog as the checks of typed values see them: the
// text of each control, by control id. The Qt dialogs implement it; tests and
// code without widgets use MemoryDialogItems.

#include <map>
#include <string>
#include <string_view>

namespace platform {

class DialogItems {
 public:
  virtual ~DialogItems() = default;
  // The control's whole text (UTF-8); empty for a control the dialog lacks.
  virtual std::string ItemText(int control_id) const = 0;
  virtual void SetItemText(int control_id, std::string_view text) = 0;
};

class MemoryDialogItems : public DialogItems {
 public:
  std::string ItemText(int control_id) const override;
  void SetItemText(int control_id, std::string_view text) override;

 private:
  std::map<int, std::string> texts_;
};

}  // namespace platform
