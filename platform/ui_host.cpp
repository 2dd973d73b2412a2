#include "platform/ui_host.h"

#include <algorithm>
#include <atomic>

namespace platform {

std::vector<int> ButtonsOf(unsigned style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int DefaultButtonOf(unsigned style) {
  std::vector<int> buttons = ButtonsOf(style);
  std::size_t index = (style & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int RecordingUiHost::ShowMessageBox(const MessageBoxRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  boxes_.push_back(request);
  int answer = DefaultButtonOf(request.style);
  if (!script_.empty()) {
    int scripted = script_.front();
    script_.pop_front();
    std::vector<int> offered = ButtonsOf(request.style);
    if (std::find(offered.begin(), offered.end(), scripted) != offered.end()) answer = scripted;
  }
  answers_.push_back(answer);
  return answer;
}

void RecordingUiHost::ShowFailureDialog(const FailureDialogRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  failure_dialogs_.push_back(request);
}

void RecordingUiHost::QueueAnswer(int button) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.push_back(button);
}

std::vector<MessageBoxRequest> RecordingUiHost::boxes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

std::vector<FailureDialogRequest> RecordingUiHost::failure_dialogs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_dialogs_;
}

std::vector<int> RecordingUiHost::answers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answers_;
}

void RecordingUiHost::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  boxes_.clear();
  failure_dialogs_.clear();
  answers_.clear();
  script_.clear();
}

namespace {
std::atomic<UiHost*> g_host{nullptr};
}

RecordingUiHost& DefaultRecordingUiHost() {
  static RecordingUiHost* host = new RecordingUiHost();
  return *host;
}

UiHost& CurrentUiHost() {
  UiHost* host = g_host.load();
  return host != nullptr ? *host : DefaultRecordingUiHost();
}

UiHost* SetUiHost(UiHost* host) {
  UiHost* previous = g_host.exchange(host);
  return previous != nullptr ? previous : &DefaultRecordingUiHost();
}

}  // namespace platform
