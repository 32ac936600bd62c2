// What the test bed's support modules share: one line per event, appended to the file that
// %VASK_MODULE_LOG% names (nothing is written without it), so that a test reads every module's
// calls of a run in the order they happened.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace vask::testmodules {

inline void LogLine(const char* format, ...) {
  char path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("VASK_MODULE_LOG", path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  int len = std::vsnprintf(line, sizeof line - 2, format, args);
  va_end(args);
  if (len < 0) return;
  if (len > static_cast<int>(sizeof line) - 3) len = static_cast<int>(sizeof line) - 3;
  line[len++] = '\r';
  line[len++] = '\n';
  HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, line, static_cast<DWORD>(len), &written, nullptr);
  CloseHandle(f);
}

inline bool EnvironmentSet(const char* name) {
  char value[8];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value && value[0] == '1';
}

// The module's file, for the attach line: tells a carried copy from one beside the program.
inline void LogAttach(const char* module, HINSTANCE instance) {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(instance, path, sizeof path);
  LogLine("%s attach path=%s", module, n > 0 && n < sizeof path ? path : "");
}

// Detach through FreeLibrary (reserved null) or because the process ends.
inline void LogDetach(const char* module, LPVOID reserved) { LogLine("%s detach freed=%d", module, reserved ? 0 : 1); }

}  // namespace vask::testmodules
