#include "install/system_library.h"

namespace vask::engine {

HMODULE LoadSystemLibrary(const char* name) {
  char path[MAX_PATH];
  const UINT n = GetSystemDirectoryA(path, sizeof path);
  const UINT length = n > 0 && path[n - 1] == '\\' ? n - 1 : n;
  if (n == 0 || length + 1 + static_cast<UINT>(lstrlenA(name)) + 1 > sizeof path) return nullptr;
  path[length] = '\\';
  lstrcpyA(path + length + 1, name);
  return LoadLibraryA(path);
}

}  // namespace vask::engine
