// Recognising 32-bit Windows executables.
#pragma once

namespace vask::engine {

// True when `path` starts with "MZ" and the 4-byte offset at 60 leads to "PE".
bool IsWin32Executable(const char* path);

}  // namespace vask::engine
