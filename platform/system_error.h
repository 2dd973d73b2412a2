#pragma once
// The thread's last system error and its text, in place of the Windows
// last-error code and FormatMessage.

#include <string>

namespace platform {

int LastSystemError();
void SetLastSystemError(int code);
// The system's text for an error code; empty when the system has none.
std::string SystemErrorText(int code);

}  // namespace platform
