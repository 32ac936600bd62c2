#include "install/make_directories.h"

#include <windows.h>

#include <string>

#include "install/path_prefixes.h"
#include "log/install_log.h"

namespace vask::engine {

void MakeDirectories(const char* path) {
  if (!path) return;
  const std::string text(path);
  for (std::size_t length : DirectoryPrefixLengths(text)) {
    const std::string directory = text.substr(0, length);
    if (CreateDirectoryA(directory.c_str(), nullptr)) LogMadeDir(directory.c_str());
  }
}

}  // namespace vask::engine
