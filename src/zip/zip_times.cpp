/*
 * Packs Unix seconds into DOS fields and back, and clamps them for a 32-bit field. Packing asks
 * the C library for the zone rules of the moment itself, while unpacking is pure arithmetic with
 * one offset that the caller gets first and passes in.
 */
#include "zip/zip_times.h"

#include <ctime>

namespace quillora::zip {

std::uint32_t dosDateTime(std::int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  bool converted = localtime_r(&t, &local) != nullptr;
  // Conversion fails when the year does not fit an int, so the sign alone picks the end to clamp
  // to.
  int year = converted ? local.tm_year + 1900 : (unixSeconds < 0 ? 0 : 9999);
  if (year < 1980) return (1u << 5 | 1u) << 16;  // 1 January 1980, 00:00:00
  // Seven bits of year reach 1980 + 127; seconds are stored halved, so 58 is the last value.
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
  // 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 0x586F.
  std::uint32_t date = static_cast<std::uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  std::uint32_t time = static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return date << 16 | time;
}

std::int64_t localTimeOffset() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  return localtime_r(&now, &local) ? static_cast<std::int64_t>(local.tm_gmtoff) : 0;
}

namespace {

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day last and keeps the month formula below
  // regular: March gives 0, April 31, May 61.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

std::int64_t unixFromDos(std::uint32_t dos, std::int64_t localOffset) {
  const std::int64_t year = static_cast<std::int64_t>((dos >> 25) & 0x7F) + 1980;
  // Fields out of range count on, as mktime would count them.
  const std::int64_t month = static_cast<std::int64_t>((dos >> 21) & 0x0F);
  const std::int64_t monthFrom0 = month == 0 ? -1 : month - 1;
  // Division truncates towards zero, so month 0 needs its own case: it becomes December of the
  // year before, while 13 becomes January of the next.
  const std::int64_t yearShift = monthFrom0 < 0 ? -1 : monthFrom0 / 12;
  const auto monthOfYear = static_cast<unsigned>(monthFrom0 - yearShift * 12) + 1;
  const std::int64_t day = static_cast<std::int64_t>((dos >> 16) & 0x1F);
  // Counting from the first of the month lets day 0 fall on the last day of the month before.
  const std::int64_t days = daysFromCivil(year + yearShift, monthOfYear, 1) + day - 1;
  const std::int64_t seconds = static_cast<std::int64_t>((dos >> 11) & 0x1F) * 3600 +
                               static_cast<std::int64_t>((dos >> 5) & 0x3F) * 60 +
                               static_cast<std::int64_t>(dos & 0x1F) * 2;
  return days * 86400 + seconds - localOffset;
}

std::uint32_t clampedUnixTime(std::int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm utc{};
  if (!gmtime_r(&t, &utc)) return unixSeconds < 0 ? 0u : 2145916799u;  // 2037-12-31 23:59:59
  // Only the date is replaced: 1969-12-31 23:00 becomes 1970-01-01 23:00, or 82800.
  if (utc.tm_year + 1900 < 1970) {
    utc.tm_year = 70;
    utc.tm_mon = 0;
    utc.tm_mday = 1;
  } else if (utc.tm_year + 1900 > 2037) {
    utc.tm_year = 137;
    utc.tm_mon = 11;
    utc.tm_mday = 31;
  }
  return static_cast<std::uint32_t>(timegm(&utc));
}

}  // namespace quillora::zip
