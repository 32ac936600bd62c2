// Splitting paths at their backslashes. Portable.
#pragma once

#include <string_view>

namespace vask::engine {

// Just after the last backslash of `path`, or `path` itself when it has none.
const char* FileNamePart(const char* path);
char* FileNamePart(char* path);

// Ends `path` at its last backslash. A path without one, or whose only backslash is its first
// character, becomes empty.
void CutLastComponent(char* path);

// CON, PRN, AUX, NUL, COM1-9, LPT1-9 and CLOCK$ name devices in every directory, with any extension
// and with trailing blanks or dots: a file of that name cannot be made or read as a file.
bool IsDeviceName(std::string_view name);

}  // namespace vask::engine
