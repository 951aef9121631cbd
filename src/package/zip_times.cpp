/*
 * Converts between Unix seconds and the packed local date and time of ZIP headers, and limits Unix
 * times to the years 1970 to 2037. DOS times depend on the process's time zone and have a
 * two-second resolution, so a round trip can lose a second.
 */
#include "package/zip_times.h"

#include <ctime>

namespace quillora::zip {

std::uint32_t dosDateTime(std::int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  bool converted = localtime_r(&t, &local) != nullptr;
  int year = converted ? local.tm_year + 1900 : (unixSeconds < 0 ? 0 : 9999);
  if (year < 1980) return (1u << 5 | 1u) << 16;  // 1 January 1980, 00:00:00
  if (year > 2107) {
    local = std::tm{};
    local.tm_year = 2107 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 58;
    year = 2107;
  }
  // For 2024-03-15 13:45:31 the date is 44, 3 and 15, the time 13, 45 and 15, together 0x586F6DAF.
  // Read back, the seconds are 30.
  std::uint32_t date = static_cast<std::uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  std::uint32_t time = static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return date << 16 | time;
}

std::int64_t unixFromDos(std::uint32_t dos) {
  std::tm local{};
  local.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
  local.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
  local.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
  local.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
  local.tm_min = static_cast<int>((dos >> 5) & 0x3F);
  local.tm_sec = static_cast<int>(dos & 0x1F) * 2;
  // Lets mktime decide whether daylight saving time applied on that date.
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local));
}

std::uint32_t clampedUnixTime(std::int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm utc{};
  if (!gmtime_r(&t, &utc)) return unixSeconds < 0 ? 0u : 2145916799u;  // 2037-12-31 23:59:59
  if (utc.tm_year + 1900 < 1970) {
    utc.tm_year = 70;
    utc.tm_mon = 0;
    utc.tm_mday = 1;
  } else if (utc.tm_year + 1900 > 2037) {
    // Only the date is replaced; the time of day stays, so 2040-05-06 07:08:09 becomes 2037-12-31
    // 07:08:09.
    utc.tm_year = 137;
    utc.tm_mon = 11;
    utc.tm_mday = 31;
  }
  return static_cast<std::uint32_t>(timegm(&utc));
}

}  // namespace quillora::zip
