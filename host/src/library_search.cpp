// Restricting the library search before anything is loaded (see library_search.h).
#include "vask/host/library_search.h"

namespace vask::host {

std::string SystemLibraryPath(const char* name) {
  char dir[MAX_PATH];
  const UINT n = GetSystemDirectoryA(dir, sizeof dir);
  if (n == 0 || n >= sizeof dir) return {};
  std::string path(dir, n);
  if (path.back() != '\\') path += '\\';
  return path + name;
}

HMODULE LoadSystemLibrary(const char* name) {
  const std::string path = SystemLibraryPath(name);
  return path.empty() ? nullptr : LoadLibraryA(path.c_str());
}

bool RestrictLibrarySearch() {
  // kernel32 is loaded in every process: GetModuleHandle finds it without a search.
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  bool restricted = false;
  if (kernel) {
    using SetDefaultFn = BOOL(WINAPI*)(DWORD);
    using SetDirectoryFn = BOOL(WINAPI*)(LPCSTR);
    constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    const auto setDefault = reinterpret_cast<SetDefaultFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    const auto setDirectory =
        reinterpret_cast<SetDirectoryFn>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDllDirectoryA")));
    if (setDefault) restricted = setDefault(kSearchSystem32) != 0;
    if (setDirectory) setDirectory("");
  }
  // Loaded for the whole process (never freed): the engine's imports bind to these by name.
  for (const char* name : kEngineLibraries) LoadSystemLibrary(name);
  return restricted;
}

}  // namespace vask::host
