/*
 * Validates packed DOS dates and times, tests the form of a file's data, and converts version
 * numbers to and from dotted text. The functions share no state, and FormatFileVersion's output
 * parses back to the same two words.
 */
#include "listing.h"

#include "vask/format/host_params.h"
#include "vask/format/install_file_record.h"

namespace vask::tools {

bool ValidDosDate(std::uint32_t date) {
  if (date == 0) return true;
  if (date > 0xFFFF) return false;
  // Year since 1980 is in the bits from 9 up, month in 5 to 8, day in 0 to 4: 0x585D gives 2024,
  // 2, 29, accepted because 2024 is a leap year.
  const int year = 1980 + static_cast<int>(date >> 9), month = (date >> 5) & 0xF, day = date & 0x1F;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool ValidDosTime(std::uint32_t time) {
  // Seconds are stored halved, so 29 stands for 58.
  return time <= 0xFFFF && (time >> 11) <= 23 && ((time >> 5) & 0x3F) <= 59 && (time & 0x1F) <= 29;
}

bool HasArchiveRange(std::uint32_t fileFlags, std::uint32_t sourceFlags, std::uint32_t options) {
  return format::DataFormOf(static_cast<std::uint8_t>(fileFlags), static_cast<std::uint8_t>(sourceFlags),
                            options & format::options::kPackageItems) == format::FileDataForm::kArchive;
}

std::string FormatFileVersion(std::uint32_t high, std::uint32_t low) {
  return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." + std::to_string(low >> 16) + "." +
         std::to_string(low & 0xFFFF);
}

bool ParseFileVersion(std::string_view text, std::uint32_t& high, std::uint32_t& low) {
  std::uint32_t parts[4] = {};
  std::size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    if (i && (pos >= text.size() || text[pos++] != '.')) return false;
    const std::size_t start = pos;
    std::uint32_t v = 0;
    // Six digits at most keep v from overflowing; a seventh fails the next dot or end test.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 6)
      v = v * 10 + static_cast<std::uint32_t>(text[pos++] - '0');
    if (pos == start || v > 0xFFFF) return false;
    parts[i] = v;
  }
  if (pos != text.size()) return false;
  high = parts[0] << 16 | parts[1];
  low = parts[2] << 16 | parts[3];
  return true;
}

}  // namespace vask::tools
