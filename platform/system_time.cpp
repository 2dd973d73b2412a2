/*
 * Turns a Windows tick count or the system clock into the fields of a SYSTEMTIME.
 * FileTimeToSystemTime cuts the ticks into whole days and a time of day, and CivilFromDays turns
 * the days into a date by integer arithmetic alone, with no time zone. GetLocalTime leaves the
 * calendar to localtime_r, so its result depends on the process's time zone.
 */
#include "platform/system_time.h"

#include <ctime>

namespace platform {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  // Counts from 0000-03-01, so that a leap day is the last day of its year. Day -134774 becomes
  // 584694: era 4, doe 306, yoe 0, mp 10, which gives 1601-01-01.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2 ? 1 : 0);
}

}  // namespace

bool FileTimeToSystemTime(const FILETIME& file_time, SYSTEMTIME* system_time) {
  const uint64_t ticks = (static_cast<uint64_t>(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
  // Below 2^63 ticks the year is at most 30828, which fits wYear.
  if ((ticks >> 63) != 0 || system_time == nullptr) return false;
  const uint64_t milliseconds = ticks / 10000;
  const uint64_t seconds = milliseconds / 1000;
  const int64_t days = static_cast<int64_t>(seconds / 86400);
  const uint64_t in_day = seconds % 86400;
  int64_t year;
  unsigned month, day;
  CivilFromDays(days - 134774, &year, &month, &day);  // 134774 days from 1601 to 1970
  system_time->wYear = static_cast<uint16_t>(year);
  system_time->wMonth = static_cast<uint16_t>(month);
  system_time->wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  system_time->wDay = static_cast<uint16_t>(day);
  system_time->wHour = static_cast<uint16_t>(in_day / 3600);
  system_time->wMinute = static_cast<uint16_t>(in_day / 60 % 60);
  system_time->wSecond = static_cast<uint16_t>(in_day % 60);
  system_time->wMilliseconds = static_cast<uint16_t>(milliseconds % 1000);
  return true;
}

void GetLocalTime(SYSTEMTIME* system_time) {
  if (system_time == nullptr) return;
  timespec now{};
  // One reading gives both the seconds and the milliseconds, so they belong to the same instant.
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  system_time->wYear = static_cast<uint16_t>(local.tm_year + 1900);
  system_time->wMonth = static_cast<uint16_t>(local.tm_mon + 1);
  system_time->wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
  system_time->wDay = static_cast<uint16_t>(local.tm_mday);
  system_time->wHour = static_cast<uint16_t>(local.tm_hour);
  system_time->wMinute = static_cast<uint16_t>(local.tm_min);
  system_time->wSecond = static_cast<uint16_t>(local.tm_sec);
  system_time->wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
}

}  // namespace platform
