#pragma once
// Conversions between file times and the two time forms of an archive entry.
#include <cstdint>

namespace quillora::zip {

// MS-DOS date (high 16 bits) and time (low 16 bits) in the local time zone.
// Times the format cannot hold become its first or last representable moment.
std::uint32_t dosDateTime(std::int64_t unixSeconds);

// Seconds the local time zone is ahead of UTC now. Reading the zone takes
// the C library's lock and the environment: once per archive, on the caller's thread.
std::int64_t localTimeOffset();

// The moment a MS-DOS date and time stand for, read `localOffset` seconds
// ahead of UTC. Plain arithmetic, safe on any thread.
std::int64_t unixFromDos(std::uint32_t dosDateTime, std::int64_t localOffset);

// A Unix time for the 32-bit extra field: the calendar date is clamped to the
// years 1970 to 2037 and the time of day kept.
std::uint32_t clampedUnixTime(std::int64_t unixSeconds);

}  // namespace quillora::zip
