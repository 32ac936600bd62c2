#include "files/file_missing.h"

#include <windows.h>

namespace vask::engine {

bool FileMissing(const char* path) { return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES; }

}  // namespace vask::engine
