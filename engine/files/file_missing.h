// Whether a path names anything on the file system.
#pragma once

namespace vask::engine {

// True when the attributes of `path` cannot be read (no such file or directory).
bool FileMissing(const char* path);

}  // namespace vask::engine
