/*
 * Checks conversions between calendar fields, packed MS-DOS date and time words, Unix seconds and
 * Windows file times. The DOS form covers 1980 to 2107 in steps of two seconds, so most tests
 * convert there and back and compare with what that form can hold. Values outside the range are
 * clamped, not refused.
 */
#include "vask/format/dos_time.h"

#include <gtest/gtest.h>

namespace vask::format {
namespace {

struct DosCase {
  const char* what;
  CivilTime civil;
  // The date packs the years since 1980, the month and the day; the time packs the hour, the
  // minute and half the seconds. 1998-03-02 gives 18 << 9 | 3 << 5 | 2 = 0x2462, and 09:05:04
  // gives 9 << 11 | 5 << 5 | 2 = 0x48A2.
  DosDateTime dos;
  CivilTime back;  // what the DOS form reads back as
};

TEST(DosTime, ConvertsAndClamps) {
  // A year out of range moves the whole moment to the first or last one there is. Other fields are
  // clamped one by one: month 13 becomes 12, day 0 becomes 1, and second 61 becomes 59, which is
  // stored as 58.
  const DosCase cases[] = {
      {"first moment", {1980, 1, 1, 0, 0, 0}, {0x0021, 0x0000}, {1980, 1, 1, 0, 0, 0}},
      {"ordinary", {1998, 3, 2, 9, 5, 4}, {0x2462, 0x48A2}, {1998, 3, 2, 9, 5, 4}},
      {"odd second rounds down", {1998, 3, 2, 9, 5, 3}, {0x2462, 0x48A1}, {1998, 3, 2, 9, 5, 2}},
      {"last moment", {2107, 12, 31, 23, 59, 59}, {0xFF9F, 0xBF7D}, {2107, 12, 31, 23, 59, 58}},
      {"before 1980", {1979, 12, 31, 23, 59, 59}, {0x0021, 0x0000}, {1980, 1, 1, 0, 0, 0}},
      {"after 2107", {2108, 1, 1, 0, 0, 0}, {0xFF9F, 0xBF7D}, {2107, 12, 31, 23, 59, 58}},
      {"fields out of range", {2000, 13, 0, 24, 60, 61}, {0x2981, 0xBF7D}, {2000, 12, 1, 23, 59, 58}},
      {"leap day", {2024, 2, 29, 12, 30, 0}, {0x585D, 0x63C0}, {2024, 2, 29, 12, 30, 0}},
  };
  for (const auto& c : cases) {
    const DosDateTime d = ToDosDateTime(c.civil);
    EXPECT_EQ(d.date, c.dos.date) << c.what;
    EXPECT_EQ(d.time, c.dos.time) << c.what;
    EXPECT_EQ(FromDosDateTime(d), c.back) << c.what;
  }
}

TEST(DosTime, ZeroDayAndMonthReadAsOne) {
  EXPECT_EQ(FromDosDateTime({0, 0}), (CivilTime{1980, 1, 1, 0, 0, 0}));
}

struct UnixCase {
  const char* what;
  std::int64_t unixSeconds;
  // Seconds east of UTC, added to get local time and taken off again on the way back.
  std::int32_t offset;
  CivilTime local;
};

TEST(DosTime, FromUnixTimeAtAnOffset) {
  const UnixCase cases[] = {
      {"UTC", 946684800, 0, {2000, 1, 1, 0, 0, 0}},
      {"one hour east", 946684800, 3600, {2000, 1, 1, 1, 0, 0}},
      {"west crosses the day back", 946684800, -5 * 3600, {1999, 12, 31, 19, 0, 0}},
      {"leap year end", 1709251199, 0, {2024, 2, 29, 23, 59, 58}},
      {"before 1980 clamps", 0, 0, {1980, 1, 1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const DosDateTime d = DosDateTimeFromUnix(c.unixSeconds, c.offset);
    EXPECT_EQ(FromDosDateTime(d), c.local) << c.what;
  }
  // Back again, to the even second.
  EXPECT_EQ(UnixFromDosDateTime(DosDateTimeFromUnix(946684801, 3600), 3600), 946684800);
  // At two hours west the local time is 21:59:59, stored as 21:59:58, so one second is lost on the
  // way back.
  EXPECT_EQ(UnixFromDosDateTime(DosDateTimeFromUnix(1709251199, -7200), -7200), 1709251198);
}

TEST(DosTime, FileTimesOfTheSameZone) {
  struct Case {
    const char* what;
    // Units of 100 ns since 1601, 10,000,000 to the second. No offset is applied in either
    // direction. 0 lies before 1980, so it comes back as the first DOS moment and not as 0.
    std::uint64_t ticks;
    CivilTime dos;         // what the MS-DOS form holds
    std::uint64_t back;    // its file time again
  } cases[] = {
      {"2000-01-01", 125911584000000000ULL, {2000, 1, 1, 0, 0, 0}, 125911584000000000ULL},
      {"1980-01-01, the first moment", 119600064000000000ULL, {1980, 1, 1, 0, 0, 0}, 119600064000000000ULL},
      {"odd second and ticks below a second drop", 125911584000000000ULL + 15 * 10000000ULL + 9999999ULL,
       {2000, 1, 1, 0, 0, 14}, 125911584000000000ULL + 14 * 10000000ULL},
      {"before 1980 clamps", 0, {1980, 1, 1, 0, 0, 0}, 119600064000000000ULL},
  };
  for (const Case& c : cases) {
    const DosDateTime d = DosDateTimeFromFileTime(c.ticks);
    EXPECT_EQ(FromDosDateTime(d), c.dos) << c.what;
    EXPECT_EQ(FileTimeFromDosDateTime(d), c.back) << c.what;
  }
}

TEST(DosTime, CivilCalendarAgreesBothWays) {
  // Chosen around leap days and the epoch: 1972-02-29, 2000-02-29, the last second of 2100-02-28
  // in a century year without a leap day, and 1969-12-31 for a negative day number.
  for (std::int64_t s : {0LL, 68169600LL, 951782400LL, 4107542399LL, -86400LL}) {
    const CivilTime t = CivilFromUnix(s);
    EXPECT_EQ(DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second, s) << s;
  }
}

}  // namespace
}  // namespace vask::format
