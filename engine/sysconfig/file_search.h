// The file searches of f13 (the drives) and f22 (a search path).
#pragma once

#include <string>

#include "sysconfig/system_info_rules.h"

namespace vask::engine {

struct FileSearchRequest {
  enum class Kind { Drives, PathList } kind = Kind::Drives;
  std::string name;         // the file name, without a directory
  DriveSearch drives;       // for Kind::Drives
  std::string directories;  // for Kind::PathList: the list (empty: PATH)
};

// The full path of the first match, or empty. Reparse points (junctions, symbolic links) are not
// followed, so a link back up cannot loop, and no path longer than 255 characters is built.
std::string SearchForFile(const FileSearchRequest& request);

// The one place a search starts: with a wait text (and not silent, for a drive search) this is
// where the busy dialog shows it while the search runs; until then the search runs directly.
std::string RunFileSearch(const FileSearchRequest& request, const char* waitText);

}  // namespace vask::engine
