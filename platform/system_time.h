#pragma once
// The Windows date-time records and the two system calls the program makes on
// them, with the Windows field names and rules.

#include <cstdint>

// 100-ns ticks since 1601-01-01 00:00:00, split in two 32-bit halves.
struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

struct SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;  // 0 = Sunday
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};

namespace platform {

// Splits a FILETIME (proleptic Gregorian calendar, milliseconds kept). False,
// leaving the output untouched, for values with the top bit set, as Windows.
bool FileTimeToSystemTime(const FILETIME& file_time, SYSTEMTIME* system_time);
// The current local time with its milliseconds.
void GetLocalTime(SYSTEMTIME* system_time);

}  // namespace platform
