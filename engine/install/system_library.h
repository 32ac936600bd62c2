// Libraries of the system, loaded by their full path in the system directory: a library named
// without a path is looked for beside the program first, and an installer often runs from a
// download folder where anyone can leave a file under a system library's name.
#pragma once

#include <windows.h>

namespace vask::engine {

// LoadLibrary of the system directory's `name` (for example "COMDLG32.DLL"); null when the
// directory cannot be read or the library does not load.
HMODULE LoadSystemLibrary(const char* name);

}  // namespace vask::engine
