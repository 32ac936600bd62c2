#include "install/replace_rules.h"

#include "files/path_names.h"

namespace vask::engine {

bool VersionIsNewer(const VersionRecord& fresh, const VersionRecord& existing) {
  // Joining the halves lets the high one decide: 0x00010002 with low 0 beats 0x00010001 with low
  // 0xFFFFFFFF.
  const std::uint64_t a = (std::uint64_t(fresh.high) << 32) | fresh.low;
  const std::uint64_t b = (std::uint64_t(existing.high) << 32) | existing.low;
  return a > b && fresh.os == existing.os && fresh.type == existing.type && fresh.subtype == existing.subtype &&
         fresh.win32 == existing.win32;
}

bool DateRuleKeeps(std::uint8_t rule, DosStamp fresh, DosStamp existing) {
  if (rule != 0x08 && rule != 0x10) return false;
  if (fresh.date != existing.date) return fresh.date < existing.date;
  if (fresh.time != existing.time) return fresh.time < existing.time;
  return rule == 0x10;  // exactly as new: only "newer" refuses
}

bool ForceAfterLanguageDifference(std::uint32_t result) {
  // 0x8 alone forces a second call; 0x88 does not, since the file is also in use.
  return (result & kVifDifferentLanguage) && !(result & (kVifSourceOld | kVifFileInUse));
}

bool VersionInstallerKept(std::uint32_t result) { return (result & kVifNotInstalledMask) != 0; }

std::uint32_t WithFileInUse(std::uint32_t result, bool destinationIsFile) {
  if (destinationIsFile && (result & (kVifAccessViolation | kVifSharingViolation))) result |= kVifFileInUse;
  return result;
}

std::string RestartAfterScheduling(std::string_view current, bool windowsNT) {
  if (windowsNT) return "S";
  const char first = current.empty() ? 0 : current[0];
  if (first == 'S' || first == 'E') return std::string(current);
  return "W";
}

std::string RestartBatchEntry(std::string_view destinationShort, std::string_view sourceShort) {
  const std::string destination(destinationShort);
  std::string text = "del " + destination + "\r\nrename ";
  text += sourceShort;
  text += ' ';
  text += FileNamePart(destination.c_str());
  text += "\r\n";
  return text;
}

std::uint32_t SharedCountFromText(std::string_view text) {
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<unsigned>(c - '0');
    // Checked after each digit, so the 64-bit `n` cannot wrap however long the number is; "12x"
    // gives 12.
    if (n > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return static_cast<std::uint32_t>(n);
}

std::uint32_t RaisedSharedCount(std::uint32_t count, bool existed) {
  // A count of 0 becomes 2 when the file existed and 1 when it did not.
  if (existed && count == 0) count = 1;
  return count == 0xFFFFFFFFu ? count : count + 1;
}

}  // namespace vask::engine
