#include "zip/zip_times.h"

#include <gtest/gtest.h>

#include <ctime>

namespace quillora::zip {
namespace {

std::uint32_t dos(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<std::uint32_t>((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 |
                                    second / 2);
}

// The arithmetic against the C library's own calendar, fields out of range
// counting on as they do there.
TEST(ZipTimes, DosTimesReadAsTheCalendarReadsThem) {
  struct Case {
    std::uint32_t dos;
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {
      {dos(1980, 1, 1, 0, 0, 0), 1980, 1, 1, 0, 0, 0},
      {dos(2009, 4, 15, 10, 0, 0), 2009, 4, 15, 10, 0, 0},
      {dos(2024, 2, 29, 23, 59, 58), 2024, 2, 29, 23, 59, 58},
      {dos(2107, 12, 31, 23, 59, 58), 2107, 12, 31, 23, 59, 58},
      {dos(2001, 0, 10, 0, 0, 0), 2001, 0, 10, 0, 0, 0},    // month 0: December before
      {dos(2001, 3, 0, 0, 0, 0), 2001, 3, 0, 0, 0, 0},      // day 0: the last of February
      {dos(2001, 15, 31, 31, 63, 62), 2001, 15, 31, 31, 63, 62},
  };
  for (const Case& c : cases) {
    std::tm fields{};
    fields.tm_year = c.year - 1900;
    fields.tm_mon = c.month - 1;
    fields.tm_mday = c.day;
    fields.tm_hour = c.hour;
    fields.tm_min = c.minute;
    fields.tm_sec = c.second;
    const std::int64_t utc = timegm(&fields);
    SCOPED_TRACE(utc);
    EXPECT_EQ(unixFromDos(c.dos, 0), utc);
    EXPECT_EQ(unixFromDos(c.dos, 8 * 3600), utc - 8 * 3600) << "eight hours east of UTC";
  }
}

}  // namespace
}  // namespace quillora::zip
