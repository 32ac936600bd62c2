/*
 * Cuts the log's bytes into sections and tells which of them write an entry. SplitSections finds
 * the start lines and hands each range to SectionAt, which parses it; WritesEntry then reads a
 * section beside the ties worked out for its records.
 */
#include "log_sections.h"

namespace vask::undo {

// The offset must lie within the bytes: substr throws past the end, and only shortens a length
// that is too long.
LogSection SectionAt(std::string_view logBytes, std::size_t offset, std::size_t length) {
  LogSection s;
  s.offset = offset;
  s.length = length;
  s.records = log::ParseInstallLog(logBytes.substr(offset, length));
  return s;
}

std::vector<LogSection> SplitSections(std::string_view logBytes) {
  std::vector<std::size_t> starts;
  for (std::size_t pos = 0; pos < logBytes.size();) {
    if (logBytes.substr(pos).starts_with(log::kStartedOpen)) starts.push_back(pos);
    const std::size_t end = logBytes.find(log::kLineEnd, pos);
    if (end == std::string_view::npos) break;
    pos = end + log::kLineEnd.size();
  }
  std::vector<LogSection> sections;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : logBytes.size();
    sections.push_back(SectionAt(logBytes, starts[i], end - starts[i]));
  }
  return sections;
}

bool WritesEntry(const LogSection& section, const std::vector<RecordTie>& ties, std::string_view key, std::uint32_t root) {
  const std::string entryKey = std::string(kUninstallKeyParent) + std::string(key);
  // Ties pair with records by index; an untied record that merely spells the entry's key does not
  // count.
  for (std::size_t i = 0; i < section.records.size() && i < ties.size(); ++i)
    if (const auto* r = std::get_if<log::RegistryValue>(&section.records[i]))
      if (ties[i].tied && r->root == root && EqualNoCase(r->key, entryKey)) return true;
  return false;
}

}  // namespace vask::undo
