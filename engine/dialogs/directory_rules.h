// The rules of a page's directory values: how a typed destination is normalised, and which
// directories the destination check makes or inspects before the page may be left. Portable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vask::engine {

// The drive letter a directory without one gets: the current directory's drive, or, when the
// current directory has none (a network share), the Windows directory's; 'C' when neither has one.
char DefaultDriveLetter(std::string_view currentDirectory, std::string_view windowsDirectory);

// Drops leading blanks and trailing blanks and backslashes; a network path (two leading
// backslashes) is then finished. Otherwise a backslash follows the drive's colon (or starts the
// path), a path without a drive gets `drive` and a colon in front, and a root is cut to "X:".
// The result keeps at most 255 characters. " D:\Apps\Tool\ " gives D:\Apps\Tool, "Apps" gives
// C:\Apps, "D:\" gives D:, "" gives C:.
std::string NormaliseDirectory(std::string_view value, char drive);

// "X:" alone.
bool IsDriveAlone(std::string_view path);
// \\server\share, with or without a final backslash, and nothing below it.
bool IsBareShare(std::string_view path);

// What the destination check looks at for a normalised destination: with nothing after its
// root, the root itself must hold an entry (`root` set, `steps` empty); otherwise each path cut
// after one more component, from the first below the root to the whole destination.
struct DirectoryCheckPlan {
  std::string root;  // only when nothing follows the root: the pattern's directory
  std::vector<std::string> steps;
};
DirectoryCheckPlan PlanDirectoryCheck(std::string_view destination);

}  // namespace vask::engine
