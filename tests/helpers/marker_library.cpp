// vaskmarkerlib.dll: a library that only tells that it was loaded. Planted beside a program under
// the name of a system library, it shows whether the loader took it: on the process attach it
// writes FILE.loaded beside itself (FILE its own name, so copies under several names keep apart)
// with the path of the program that loaded it. It imports nothing but kernel32 and links no
// runtime, so that it loads even where the runtime's library is one of the planted names.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char path[MAX_PATH + 8];
  const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return TRUE;
  lstrcpyA(path + n, ".loaded");
  char program[MAX_PATH];
  const DWORD m = GetModuleFileNameA(nullptr, program, sizeof program);
  HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    if (m > 0 && m < sizeof program) WriteFile(f, program, m, &written, nullptr);
    WriteFile(f, "\r\n", 2, &written, nullptr);
    CloseHandle(f);
  }
  return TRUE;
}
