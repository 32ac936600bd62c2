// The paths the uninstaller may act on, judged by their text alone (the checks that need the
// file system, links and junctions on the way and the system's protected files, are made by the
// program when it acts). Portable.
//
// Refused: anything but a full path on a drive ("C:\..."); an empty, "." or ".." component; a
// component ending in a dot or blank (the system drops those, so the text would name another
// file); wildcard, quote, pipe, angle-bracket or colon characters past the drive (a colon names
// a stream); a device name as any component (CON, NUL, COM1, ... with or without an extension).
// A directory to remove is also refused when it is a drive root, the Windows or the system
// directory, or a directory above either. A user-scope uninstaller run with administrator rights
// acts only inside the user's profile and the entry's own directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vask::undo {

struct GuardContext {
  std::string windowsDir, systemDir;  // full paths, without a trailing backslash
  // When not empty: every path must lie in one of these (a user-scope entry removed elevated).
  std::vector<std::string> onlyBelow;
};

enum class PathUse { File, Directory };

// Empty when `path` may be acted on, else why not (for the uninstaller's log).
std::string PathRefusal(std::string_view path, PathUse use, const GuardContext& context);

// Whether `path` equals `dir` or lies below it (without case; neither ends in a backslash).
bool IsSameOrBelow(std::string_view path, std::string_view dir);

}  // namespace vask::undo
