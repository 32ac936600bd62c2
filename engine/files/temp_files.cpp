#include "files/temp_files.h"

#include <windows.h>

#include <cstring>

#include "core/engine.h"
#include "files/path_joins.h"

namespace vask::engine {

TempFileResult MakeListedTempFile(char* out, std::string& tooLong) {
  out[0] = 0;
  // The directory in a buffer of its own size: a long TEMP is named in the report, not cut.
  std::string directory(MAX_PATH, '\0');
  DWORD n = GetTempPathA(static_cast<DWORD>(directory.size()), directory.data());
  if (n >= directory.size()) {
    directory.assign(n + 1, '\0');
    n = GetTempPathA(static_cast<DWORD>(directory.size()), directory.data());
    if (n >= directory.size()) return TempFileResult::Failed;
  }
  if (n == 0) return TempFileResult::Failed;
  directory.resize(n);
  // The file's name ("NPF" and up to four hex digits, ".tmp") must fit after the directory.
  constexpr std::size_t kNameLength = 11;
  if (directory.size() + kNameLength > kLongestPath || directory.size() >= MAX_PATH - kNameLength) {
    tooLong = directory + "NPFxxxx.tmp";
    return TempFileResult::TooLong;
  }
  char name[MAX_PATH];
  if (GetTempFileNameA(directory.c_str(), "NPF", 0, name) == 0) return TempFileResult::Failed;
  const std::size_t length = std::strlen(name);
  if (length > kLongestPath) {
    DeleteFileA(name);
    tooLong = name;
    return TempFileResult::TooLong;
  }
  std::memcpy(out, name, length + 1);
  g_engine.files.temporaryFiles.emplace_back(name);
  return TempFileResult::Made;
}

void DeleteTemporaryFiles() {
  for (const std::string& path : g_engine.files.temporaryFiles) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  }
  g_engine.files.temporaryFiles.clear();
  g_engine.files.temporaryFiles.shrink_to_fit();
}

}  // namespace vask::engine
