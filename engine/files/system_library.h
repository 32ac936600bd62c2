// Libraries and programs named without a directory, found where the system keeps its own: a name
// without a path is looked for beside the program and in the current directory first, and an
// installer often runs from a download folder where anyone can leave a file under a system
// library's or program's name.
#pragma once

#include <windows.h>

#include <string>

namespace vask::engine {

// LoadLibrary of the system directory's `name` (for example "COMDLG32.DLL"); null when the
// directory cannot be read or the library does not load.
HMODULE LoadSystemLibrary(const char* name);

// True when `name` has no directory, drive or device part (no backslash, slash or colon).
bool IsBareName(const char* name);

// The full path of `name` (`extension`, such as ".exe", added when it has none) in the system
// directory, the Windows directory or a directory of PATH, in that order; never the program's
// directory or the current directory (unless PATH names it). Empty when not found.
std::string FindOnSystemPath(const char* name, const char* extension);

}  // namespace vask::engine
