#include "platform/system_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

int LastSystemError() {
  return errno;
}

void SetLastSystemError(int code) {
  errno = code;
}

std::string SystemErrorText(int code) {
  if (code <= 0) return std::string();
  char buffer[512];
  // GNU strerror_r returns the text, which may not be in the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  if (text == nullptr) return std::string();
  std::string result(text);
  char unknown[64];
  std::snprintf(unknown, sizeof unknown, "Unknown error %d", code);
  if (result == unknown) return std::string();
  return result;
}

}  // namespace platform
