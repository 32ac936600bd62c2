// What the Program Manager instructions decide without the system: whether a command expanded
// from the script's text is still the command the script wrote, the platform's group suffix, and
// the group list Program Manager answers. Portable: no OS calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/variable_table.h"

namespace vask::engine {

// Whether `value`, about to be inserted after `expanded`, leaves the command's structure alone.
// Inside a double-quoted argument (an odd number of '"' before it) it may hold anything but '"';
// outside one it may hold none of [ ] ( ) , " either, since each of them ends an argument, a
// command or starts another one (a group name "X)][DeleteGroup(Tools" would delete Tools).
bool ProgmanValueFits(std::string_view expanded, std::string_view value);

// Expands the stored command into `out` (`size` bytes); false when a value does not fit (see
// ProgmanValueFits): such a command is neither sent nor logged.
bool ExpandProgmanCommand(const VariableTable& table, const char* stored, char* out, std::size_t size);

// The text to send: the expanded command, followed, when the instruction's flags ask for it, by
// the group suffix of the platform: ")]" on the Windows 95 family, ",0)]" or ",1)]" (the common
// group bit) elsewhere. Never cut: a full 255-character command keeps its suffix.
std::string ProgmanCommandText(std::string_view expanded, std::uint8_t flags, bool windows95Family);

// Copies the group list of a reply (`length` bytes, up to its first NUL) into `out` of `size`
// bytes: at most size - 1 bytes, always terminated. Returns the bytes copied.
std::size_t CopyGroupList(char* out, std::size_t size, const char* data, std::size_t length);

// The group names of a group list: its lines (CR LF, LF or CR end one), empty lines left out.
std::vector<std::string> GroupListNames(std::string_view list);

}  // namespace vask::engine
