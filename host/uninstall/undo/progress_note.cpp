/*
 * Writes and reads the notes of finished steps; Id builds the text for both ProgressLine and
 * Noted, so a lookup is a plain comparison of strings.
 */
#include "progress_note.h"

namespace vask::undo {
namespace {

// The suffix keeps the two steps of one record apart: "4096 12 count" does not imply "4096 12".
std::string Id(std::size_t section, std::size_t record, bool countOnly) {
  return std::to_string(section) + " " + std::to_string(record) + (countOnly ? " count" : "");
}

}  // namespace

std::string ProgressLine(std::size_t section, std::size_t record, bool countOnly) {
  return Id(section, record, countOnly) + "\r\n";
}

std::set<std::string> ReadProgress(std::string_view text) {
  std::set<std::string> out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = text.find("\r\n", pos);
    if (end == std::string_view::npos) break;  // a line cut short by a run killed while writing it
    // Lines are stored unchecked; one that spells no id is simply never found by Noted.
    out.emplace(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

bool Noted(const std::set<std::string>& progress, std::size_t section, std::size_t record, bool countOnly) {
  return progress.contains(Id(section, record, countOnly));
}

}  // namespace vask::undo
