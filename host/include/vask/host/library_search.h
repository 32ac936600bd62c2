// Where the setup program and the test host let the loader look for libraries. An installer is
// often run from a download folder, where anyone can leave a file named after a system library;
// the loader looks in the program's own directory first for a library named without a path (the
// engine's imports too, although the engine is loaded by its full path), and Windows protects only
// its known libraries from that.
#pragma once

#include <windows.h>

#include <string>

namespace vask::host {

// Called before the program loads anything. Where the system has SetDefaultDllDirectories (Windows
// 8, Windows 7 and Vista with update 2533623, Wine; looked up, since older systems lack it), every
// later search, the imports of libraries loaded by full path included, is the system directory
// only; SetDllDirectory(""), where it exists, takes the current directory out as well. In any
// case every library the engine imports or loads by name is then loaded from the system directory
// by its full path (kEngineLibraries), so that on a system without the restriction the loader
// finds each already loaded when the engine asks for it by name. Returns whether the search was
// restricted.
bool RestrictLibrarySearch();

// The names RestrictLibrarySearch loads from the system directory: the engine's imports and the
// libraries the host and the engine load by name.
inline constexpr const char* kEngineLibraries[] = {"user32.dll",  "gdi32.dll",  "advapi32.dll", "shell32.dll",
                                                   "version.dll", "msvcrt.dll", "comdlg32.dll"};

// The full path of `name` in the system directory; empty when the directory cannot be read.
std::string SystemLibraryPath(const char* name);

// LoadLibrary by the system directory's full path.
HMODULE LoadSystemLibrary(const char* name);

}  // namespace vask::host
