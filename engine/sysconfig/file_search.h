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

// The one place a search starts: through the busy dialog's entry point, which shows the wait text
// while the search runs (not for a drive search in a silent run) and runs it directly without one.
std::string RunFileSearch(const FileSearchRequest& request, const char* waitText);

}  // namespace vask::engine
