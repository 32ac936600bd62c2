// Splitting paths at their backslashes. Portable.
#pragma once

namespace vask::engine {

// Just after the last backslash of `path`, or `path` itself when it has none.
const char* FileNamePart(const char* path);
char* FileNamePart(char* path);

// Ends `path` at its last backslash. A path without one, or whose only backslash is its first
// character, becomes empty.
void CutLastComponent(char* path);

}  // namespace vask::engine
