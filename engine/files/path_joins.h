// How the file instructions build paths: a pattern split into its directory and its last name,
// paths joined within the 255-character limit (a path that would be longer is refused, never cut:
// a cut pattern names other files), the directory Delete File removes and Rename File's new path.
// Portable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vask::engine {

// The longest path the engine's 256-byte buffers hold.
inline constexpr std::size_t kLongestPath = 255;

struct PatternParts {
  std::string directory;  // up to and including the last backslash; empty when there is none
  std::string name;       // after the last backslash (the wildcard pattern of the files)
};
PatternParts SplitPattern(std::string_view pattern);

// `first` followed by `second`; nothing when that passes kLongestPath.
std::optional<std::string> JoinPath(std::string_view first, std::string_view second);

// The directory Delete File removes after its files: the pattern cut at its last backslash.
// Nothing when that leaves no directory: no backslash, only a leading one, or a bare drive "X:"
// (which names that drive's current directory, not one the pattern names).
std::optional<std::string> DirectoryToRemove(std::string_view pattern);

// A name without a directory: not empty, no backslash, slash or colon, not "." or "..".
bool IsPlainName(std::string_view name);

// Rename File's new path: `path` (trailing backslashes of a directory dropped) with its last
// component replaced by `newName`. Nothing when `newName` is not a plain name (it would move the
// entry elsewhere), when `path` names no component, or when the result passes kLongestPath.
// `renamed`, when given, receives `path` as it is renamed (without the trailing backslashes).
std::optional<std::string> RenamedPath(std::string_view path, std::string_view newName, std::string* renamed = nullptr);

}  // namespace vask::engine
