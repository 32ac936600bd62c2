#include "files/make_directories.h"

#include <windows.h>

#include <string>
#include <vector>

#include "files/path_prefixes.h"

namespace vask::engine {

void MakeDirectories(const char* path) {
  if (!path) return;
  const std::string text(path);
  const std::vector<std::size_t> lengths = DirectoryPrefixLengths(text);
  if (lengths.empty()) return;
  // The common case, every directory already there, takes one question instead of one creation
  // attempt per level.
  const DWORD deepest = GetFileAttributesA(text.substr(0, lengths.back()).c_str());
  if (deepest != INVALID_FILE_ATTRIBUTES && (deepest & FILE_ATTRIBUTE_DIRECTORY)) return;
  for (std::size_t length : lengths) {
    const std::string directory = text.substr(0, length);
    if (CreateDirectoryA(directory.c_str(), nullptr)) LogMadeDir(directory.c_str());
  }
}

}  // namespace vask::engine
