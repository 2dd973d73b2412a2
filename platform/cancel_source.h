#pragma once
// The "cancel" of long transfers. A transfer opens it, polls it between
// messages and closes it; the cancel dialog of the GUI (or a test) requests
// the cancel. The flag is safe to set from any thread.

namespace platform {

// Told when a transfer opens or closes the cancel, so that the GUI can show
// its dialog over a disabled main window and take it away again.
class CancelObserver {
 public:
  virtual ~CancelObserver() = default;
  virtual void CancelOpened(bool receiving) = 0;
  virtual void CancelClosed() = 0;
  // Each poll of an open cancel: a GUI lets its pending events run.
  virtual void CancelPolled() {}
};

// Installs the observer (not owned); null removes it.
void SetCancelObserver(CancelObserver* observer);

// Clears the flag and shows the dialog (receiving or sending wording).
void OpenCancel(bool receiving);
void CloseCancel();
bool CancelIsOpen();

// The user pressed "Cancel".
void RequestCancel();
bool CancelRequested();
// Tells the observer the transfer polls (its window events run).
void PollCancel();

// Closed, flag cleared, no observer (tests).
void ResetCancel();

}  // namespace platform
