// Which directories MakeDirectories tries for a path: the text before each of its backslashes, in
// order, so that C:\A\B\F.TXT gives C:, C:\A and C:\A\B. The part after the last backslash is never
// a directory of its own. Portable.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vask::engine {

// Lengths of the prefixes of `path` that end just before a backslash, shortest first.
std::vector<std::size_t> DirectoryPrefixLengths(std::string_view path);

}  // namespace vask::engine
