/*
 * Converts between Unix seconds, packed DOS date and time words, and Windows file times. CivilTime
 * is the common middle form: Unix seconds are split into calendar fields and then packed, and the
 * way back unpacks them and counts days. DOS words hold no zone, so callers pass a UTC offset,
 * which is added on the way in and subtracted on the way out.
 */
#include "vask/format/dos_time.h"

#include <algorithm>

namespace vask::format {

std::int64_t DaysFromCivil(int year, int month, int day) {
  // Howard Hinnant's days_from_civil: days since 1970-01-01.
  const std::int64_t y = std::int64_t(year) - (month <= 2);
  // Division truncates toward zero, so negative years are shifted first to round down; year -1
  // belongs to era -1.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Months count from March as 0, which puts the leap day at the end of the counted year. For
  // 1970-01-01, y is 1969, mp 10 and doy 306.
  const std::int64_t mp = (month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilTime CivilFromUnix(std::int64_t s) {
  // Rounds down for times before 1970, so secs stays within 0 to 86399: s = -1 gives day -1 and
  // second 86399.
  std::int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  std::int64_t secs = s - days * 86400;
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  // Takes out the leap days so far before dividing by 365. On the era's last day, doe 146096, this
  // gives 145999 / 365 = 399, not 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  t.hour = static_cast<int>(secs / 3600);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.second = static_cast<int>(secs % 60);
  return t;
}

DosDateTime ToDosDateTime(const CivilTime& in) {
  // Years outside the DOS range saturate to its first midnight or its last storable moment,
  // 23:59:58, instead of wrapping in the seven year bits.
  if (in.year < kDosFirstYear) return {std::uint16_t((1 << 5) | 1), 0};
  if (in.year > kDosLastYear)
    return {std::uint16_t(((kDosLastYear - kDosFirstYear) << 9) | (12 << 5) | 31),
            std::uint16_t((23 << 11) | (59 << 5) | 29)};
  const int month = std::clamp(in.month, 1, 12);
  const int day = std::clamp(in.day, 1, 31);
  const int hour = std::clamp(in.hour, 0, 23);
  const int minute = std::clamp(in.minute, 0, 59);
  const int second = std::clamp(in.second, 0, 59);
  // Seconds are stored in steps of two, so 37 is packed as 18 and reads back as 36.
  return {std::uint16_t(((in.year - kDosFirstYear) << 9) | (month << 5) | day),
          std::uint16_t((hour << 11) | (minute << 5) | (second / 2))};
}

CivilTime FromDosDateTime(DosDateTime d) {
  CivilTime t;
  t.year = kDosFirstYear + (d.date >> 9);
  // A zero month or day, as in an all-zero date word, becomes 1 so that the day count gets a real
  // date.
  t.month = std::max(1, (d.date >> 5) & 0x0F);
  t.day = std::max(1, d.date & 0x1F);
  t.hour = d.time >> 11;
  t.minute = (d.time >> 5) & 0x3F;
  t.second = (d.time & 0x1F) * 2;
  return t;
}

DosDateTime DosDateTimeFromUnix(std::int64_t unixSeconds, std::int32_t utcOffsetSeconds) {
  return ToDosDateTime(CivilFromUnix(unixSeconds + utcOffsetSeconds));
}

std::int64_t UnixFromDosDateTime(DosDateTime d, std::int32_t utcOffsetSeconds) {
  const CivilTime t = FromDosDateTime(d);
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second -
         utcOffsetSeconds;
}

std::uint64_t FileTimeFromDosDateTime(DosDateTime d) {
  const std::int64_t seconds = UnixFromDosDateTime(d, 0) + kFileTimeEpochToUnixSeconds;
  return static_cast<std::uint64_t>(seconds) * kFileTimeTicksPerSecond;
}

DosDateTime DosDateTimeFromFileTime(std::uint64_t ticks) {
  // Drops the fraction of a second; DOS time could not hold it.
  const auto seconds = static_cast<std::int64_t>(ticks / kFileTimeTicksPerSecond);
  return DosDateTimeFromUnix(seconds - kFileTimeEpochToUnixSeconds, 0);
}

DosDateTime DosDateTimeFromLocalTime(std::time_t t) {
  const std::tm* tm = std::localtime(&t);
  if (!tm) return ToDosDateTime(CivilTime{});
  // tm counts years from 1900 and months from 0, and its seconds may reach 60 on a leap second.
  return ToDosDateTime({tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min,
                        std::min(tm->tm_sec, 59)});
}

}  // namespace vask::format
