// Delete File's guard, for a walk through subdirectories: it refuses a pattern whose directory is
// the Windows or system directory or one above them, a drive or share root, or no directory at
// all. The caller gives every path in its normalised full form (absolute, "." and ".." resolved,
// long names, one case) ending in a backslash, so that C:\APP\..\WINDOWS\ and c:/windows/ are
// caught as C:\WINDOWS\. Portable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vask::engine {

enum class GuardVerdict {
  Allowed,
  NoDirectory,      // the pattern has no directory part, or it could not be made a full path
  Root,             // a drive root ("C:\") or a share root ("\\SERVER\SHARE\"), or no root at all
  SystemDirectory,  // a protected directory or one above it
};

// `directory`: the pattern's directory, normalised (empty when it has none or normalising failed).
// `protectedDirectories`: normalised too; empty entries are passed over.
GuardVerdict JudgeDirectory(std::string_view directory, const std::vector<std::string>& protectedDirectories);

// "\\?\C:\X" and "\\.\C:\X" as C:\X, "\\?\UNC\S\X" as \\S\X (the form the system gives a
// directory's final path in); any other path as it is.
std::string WithoutLocalPrefix(std::string_view path);

// `path` with one backslash at its end.
std::string WithTrailingBackslash(std::string_view path);

}  // namespace vask::engine
