// The file error report (message 26) of a path that would pass 255 characters: the file
// instructions refuse such a path instead of cutting it, since a cut path names another file.
#pragma once

#include <cstddef>

namespace vask::engine {

// Room for an expanded text that may be too long, so that it can be told apart from one that fits.
inline constexpr std::size_t kExpandedPathRoom = 1024;

// True when `path` is longer than 255 characters; it is then reported (message 26 naming it,
// LastErrorText saying why).
bool RefusedAsTooLong(const char* path);

}  // namespace vask::engine
