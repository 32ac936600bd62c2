// The setup program's application manifest: the execution level it asks Windows for. The host
// program is built with `level="requireAdministrator"`, the longest value, and the compiler
// rewrites the value in place (padding with blanks after the closing quote, which XML allows
// between attributes), so that one host program serves every level and no offset moves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vask::format {

enum class ExecutionLevel { kAsInvoker, kHighestAvailable, kRequireAdministrator };

// The manifest's name of a level ("asInvoker", "highestAvailable", "requireAdministrator").
std::string_view ExecutionLevelName(ExecutionLevel level);

// The level requested by the manifest resource (RT_MANIFEST, id 1) of a PE image; std::nullopt
// when there is no manifest, no requestedExecutionLevel or an unknown level.
std::optional<ExecutionLevel> ReadExecutionLevel(std::span<const std::uint8_t> file);

// Rewrites the level of the manifest of `file` in place. False with `error` when the file has no
// manifest with a requestedExecutionLevel, or its value has too little room.
bool SetExecutionLevel(std::span<std::uint8_t> file, ExecutionLevel level, std::string* error = nullptr);

}  // namespace vask::format
