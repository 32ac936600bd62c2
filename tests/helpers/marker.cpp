// vaskmarker.exe: a program for the Execute Program tests. It writes a marker file with what it
// was started with, optionally waits, and exits with a chosen code.
//
//   vaskmarker [--marker FILE] [--delay MS] [--exit N] [ANYTHING...]
//
// Options are read only at the start of the command line; the rest is recorded, not read. The
// marker (default: beside the program, named after it with .marker for
// .exe: tool.exe writes tool.marker) gets, one key=value a line:
// cmdline (GetCommandLineA), cwd (GetCurrentDirectoryA), show (the show mode from the start-up
// information, -1 when none was given), tick (GetTickCount at the start), then after the delay
// ended (GetTickCount) and exit. Control characters and backslashes in values are escaped as
// in the probe's dump.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "probe_logic.h"

namespace {

std::string DefaultMarker() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n < sizeof path ? n : 0);
  // Named after the program, so that copies under other names in one directory keep apart.
  const std::size_t dot = p.find_last_of('.');
  const std::size_t slash = p.find_last_of("\\/");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
  return p + ".marker";
}

bool Append(const std::string& path, const std::string& text, bool create) {
  HANDLE f = CreateFileA(path.c_str(), create ? GENERIC_WRITE : FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                         create ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == text.size();
}

bool Number(const char* text, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return *text && !*end;
}

}  // namespace

int main(int argc, char** argv) {
  std::string marker = DefaultMarker();
  long delay = 0, exitCode = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--marker")) {
      marker = argv[i + 1];
    } else if (!std::strcmp(argv[i], "--delay")) {
      if (!Number(argv[i + 1], delay) || delay < 0) return 2;
    } else if (!std::strcmp(argv[i], "--exit")) {
      if (!Number(argv[i + 1], exitCode)) return 2;
    } else {
      break;
    }
  }
  char cwd[MAX_PATH] = "";
  const DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  GetStartupInfoA(&si);
  const int show = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : -1;
  std::string text = "cmdline=" + vask::probe::Escape(GetCommandLineA()) + "\n";
  text += "cwd=" + vask::probe::Escape(n < sizeof cwd ? cwd : "") + "\n";
  text += "show=" + std::to_string(show) + "\n";
  text += "tick=" + std::to_string(GetTickCount()) + "\n";
  if (!Append(marker, text, true)) {
    std::fprintf(stderr, "vaskmarker: cannot write %s (error %lu)\n", marker.c_str(), GetLastError());
    return 3;
  }
  if (delay > 0) Sleep(static_cast<DWORD>(delay));
  Append(marker, "ended=" + std::to_string(GetTickCount()) + "\nexit=" + std::to_string(exitCode) + "\n", false);
  return static_cast<int>(exitCode);
}
