// INI files through the system's profile functions: the engine never parses them itself.
#pragma once

#include <cstddef>

namespace vask::engine {

// The value of `key` in `section` of `path` (a name without a directory lies in the Windows
// directory) into `out`, at most `size` - 1 characters; "" when there is none.
void ReadIniValue(const char* path, const char* section, const char* key, char* out, std::size_t size);
// Writes `key`=`value`; an empty value deletes the key. False when the system refused.
bool WriteIniValue(const char* path, const char* section, const char* key, const char* value);
// Deletes `section` with its keys. False when the system refused.
bool DeleteIniSection(const char* path, const char* section);

}  // namespace vask::engine
