#include "install/make_directories.h"

#include <windows.h>

#include <string>

#include "install/path_prefixes.h"

namespace vask::engine {

void MakeDirectories(const char* path) {
  if (!path) return;
  const std::string text(path);
  for (std::size_t length : DirectoryPrefixLengths(text)) {
    const std::string directory = text.substr(0, length);
    if (CreateDirectoryA(directory.c_str(), nullptr)) {
      // The installation log's Made Dir record for `directory` goes here.
    }
  }
}

}  // namespace vask::engine
