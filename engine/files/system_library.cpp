/*
 * Names the directories to search itself instead of leaving the order to Windows: one function
 * loads from the system directory alone, the other hands SearchPathA a list.
 */
#include "files/system_library.h"

#include <cstring>

namespace vask::engine {

HMODULE LoadSystemLibrary(const char* name) {
  char path[MAX_PATH];
  const UINT n = GetSystemDirectoryA(path, sizeof path);
  // A directory that already ends in a backslash is counted without it, so that the one added
  // below is not doubled.
  const UINT length = n > 0 && path[n - 1] == '\\' ? n - 1 : n;
  // Counts the separator and closing null: a 19-character directory leaves 239 for the name.
  if (n == 0 || length + 1 + static_cast<UINT>(lstrlenA(name)) + 1 > sizeof path) return nullptr;
  path[length] = '\\';
  lstrcpyA(path + length + 1, name);
  return LoadLibraryA(path);
}

bool IsBareName(const char* name) { return std::strpbrk(name, "\\/:") == nullptr; }

std::string FindOnSystemPath(const char* name, const char* extension) {
  std::string directories;
  auto add = [&directories](const char* dir, UINT n, UINT size) {
    // At n >= size the call gave the room needed and no usable path.
    if (n == 0 || n >= size) return;
    if (!directories.empty()) directories += ';';
    directories.append(dir, n);
  };
  char dir[MAX_PATH];
  add(dir, GetSystemDirectoryA(dir, sizeof dir), sizeof dir);
  add(dir, GetWindowsDirectoryA(dir, sizeof dir), sizeof dir);
  const DWORD pathSize = GetEnvironmentVariableA("PATH", nullptr, 0);
  if (pathSize > 0) {
    std::string path(pathSize, '\0');
    const DWORD got = GetEnvironmentVariableA("PATH", path.data(), pathSize);
    // The first call counts the closing null, the second does not, so a complete read is shorter
    // than pathSize.
    if (got > 0 && got < pathSize) {
      path.resize(got);
      directories += ';' + path;
    }
  }
  char found[MAX_PATH];
  char* filePart = nullptr;
  const DWORD length = SearchPathA(directories.c_str(), name, extension, sizeof found, found, &filePart);
  return length > 0 && length < sizeof found ? std::string(found, length) : std::string();
}

}  // namespace vask::engine
