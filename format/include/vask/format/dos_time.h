// MS-DOS date and time: the form in which the script carries a file's local date and time.
//
// date: bits 0-4 day (1-31), bits 5-8 month (1-12), bits 9-15 years since 1980.
// time: bits 0-4 seconds / 2, bits 5-10 minute, bits 11-15 hour.
// The form cannot hold moments before 1980-01-01 or after 2107-12-31 23:59:58; conversions clamp
// to those ends, and odd seconds round down.
#pragma once

#include <cstdint>
#include <ctime>

namespace vask::format {

struct DosDateTime {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  friend bool operator==(const DosDateTime&, const DosDateTime&) = default;
};

// A broken-down calendar moment (no time zone): month 1-12, day 1-31, hour 0-23.
struct CivilTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

inline constexpr int kDosFirstYear = 1980;
inline constexpr int kDosLastYear = 2107;

// Fields out of range are clamped into it (month 0 becomes 1, second 61 becomes 58, ...); a
// moment before 1980 becomes 1980-01-01 00:00:00, one after 2107 becomes 2107-12-31 23:59:58.
DosDateTime ToDosDateTime(const CivilTime& t);
// The fields as stored; a zero day or month (not a valid DOS date) reads as 1.
CivilTime FromDosDateTime(DosDateTime d);

// Seconds since 1970-01-01 UTC, seen at `utcOffsetSeconds` east of UTC (local = UTC + offset).
DosDateTime DosDateTimeFromUnix(std::int64_t unixSeconds, std::int32_t utcOffsetSeconds);
std::int64_t UnixFromDosDateTime(DosDateTime d, std::int32_t utcOffsetSeconds);

// The moment in this machine's local time zone (std::localtime).
DosDateTime DosDateTimeFromLocalTime(std::time_t t);

// Windows file times: 100-nanosecond ticks since 1601-01-01. These two convert between the MS-DOS
// form and a file time of the same zone (a local file time); the platform turns that into UTC.
// A file time before 1980 or after 2107 clamps as above; ticks below a second are dropped.
inline constexpr std::uint64_t kFileTimeTicksPerSecond = 10000000;
inline constexpr std::int64_t kFileTimeEpochToUnixSeconds = 11644473600;  // 1601-01-01 to 1970-01-01
std::uint64_t FileTimeFromDosDateTime(DosDateTime d);
DosDateTime DosDateTimeFromFileTime(std::uint64_t ticks);

// Civil-calendar arithmetic used by the conversions (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day);
CivilTime CivilFromUnix(std::int64_t unixSeconds);

}  // namespace vask::format
