// The dump's forms of the deployment statements: `destination VAR "default"` for the built-in
// call it compiles to, and `uninstall ...` for the uninstaller's Install File and the entry's
// Edit Registry instructions that follow it.
#pragma once

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "code_page.h"
#include "vask/format/instruction.h"

namespace vask::tools {

// `destination VAR "default"` when `in` is the call that statement compiles to; empty otherwise.
std::string DestinationShortForm(const format::Instruction& in, const CodePage& cp);

// Whether `in` may begin an uninstall statement (the uninstaller's Install File).
bool StartsUninstall(const format::Instruction& in);

// How many instructions from the start of `group` an `uninstall` statement stands for (0: none),
// with its text in `text`. `headerLog` is the header's log path, which must be the statement's;
// `setLater` holds the upper-case variables that instructions after the group set (the
// statement's directory may read none of them).
std::size_t UninstallShortForm(std::span<const format::Instruction> group, std::string_view headerLog, bool noLog,
                               const std::set<std::string>& setLater, const CodePage& cp, std::string* text);

// Most instructions one uninstall statement compiles to.
inline constexpr std::size_t kMaxUninstallInstructions = 11;

}  // namespace vask::tools
