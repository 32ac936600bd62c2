// What an uninstall run has done, noted action by action in a small text file beside the log
// (INSTALL.VSD), so that a run killed half-way is followed by one that goes on where it stopped
// and never lowers a shared count twice. One line per finished step: the section's offset in the
// log and the record's index, and " count" for a shared count lowered before its file was dealt
// with. A damaged line is ignored (at worst a step is tried again, and every step first checks the
// state it finds). Portable.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace vask::undo {

inline constexpr std::string_view kProgressExtension = ".VSD";

std::string ProgressLine(std::size_t section, std::size_t record, bool countOnly);
std::set<std::string> ReadProgress(std::string_view text);
bool Noted(const std::set<std::string>& progress, std::size_t section, std::size_t record, bool countOnly);

}  // namespace vask::undo
