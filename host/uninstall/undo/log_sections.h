// An INSTALL.LOG cut into the installations' sections: each from a line that starts a Start
// record to the next such line or the end. Bytes before the first are no section. Which sections
// are one entry's: those that wrote the entry's own registry key (KEY under ...\Uninstall), or,
// with a side file, exactly those its runs tied to the log. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tie.h"

namespace vask::undo {

struct LogSection {
  std::size_t offset = 0, length = 0;  // in the log's bytes
  std::vector<log::Record> records;
};

std::vector<LogSection> SplitSections(std::string_view logBytes);
// The section of the bytes at offset/length (as a side file names it); its records read from there.
LogSection SectionAt(std::string_view logBytes, std::size_t offset, std::size_t length);

inline constexpr std::string_view kUninstallKeyParent = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr std::uint32_t kRootCurrentUser = 1, kRootLocalMachine = 2;

// Whether a section holds a tied record that writes the entry `key` under the root (1 or 2).
bool WritesEntry(const LogSection& section, const std::vector<RecordTie>& ties, std::string_view key, std::uint32_t root);

}  // namespace vask::undo
