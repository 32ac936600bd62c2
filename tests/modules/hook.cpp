// vaskhook.dll: a hook module for the tests. "f1" records its call and carries out its argument,
// actions separated by commas, in order:
//   move          moves the file to its name + ".hook" and names that in the path the engine reads back
//   ask           shows a message box titled "hook" (a dialog the test's answers can wait for)
//   pump          dispatches messages until a command posted to another window (a pressed button of the
//                 engine's dialogs) has been handled, at most 30 seconds
//   reject:TEXT   rejects the file with TEXT (the rest of the argument) as the error text
// Anything else is ignored; the file is accepted unless rejected.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "module_log.h"

namespace {

constexpr DWORD kPumpLimitMs = 30000;  // a bound for a test that goes wrong, not a pace

void PumpUntilCommand() {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      if (msg.message == WM_COMMAND) return;
    }
    const DWORD waited = GetTickCount() - start;
    if (waited >= kPumpLimitMs) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kPumpLimitMs - waited, QS_ALLINPUT);
  }
}

bool Starts(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }

}  // namespace

extern "C" std::int32_t WINAPI f1(char* temporaryPath, const char* argument, char* path,
                                  const char* const* /*messages*/, char* errorText) {
  vask::testmodules::LogLine("hook f1 temporary=%s argument=%s path=%s", temporaryPath ? temporaryPath : "",
                             argument ? argument : "", path ? path : "");
  for (const char* a = argument ? argument : ""; *a;) {
    if (Starts(a, "reject:")) {
      lstrcpynA(errorText, a + 7, 256);
      return 1;
    }
    const char* end = std::strchr(a, ',');
    const std::size_t n = end ? static_cast<std::size_t>(end - a) : std::strlen(a);
    if (n == 4 && Starts(a, "move")) {
      char moved[MAX_PATH];
      if (lstrlenA(path) + 6 < MAX_PATH) {
        lstrcpyA(moved, path);
        lstrcatA(moved, ".hook");
        if (MoveFileA(path, moved)) lstrcpyA(path, moved);
      }
    } else if (n == 3 && Starts(a, "ask")) {
      MessageBoxA(nullptr, "The hook looks at the file.", "hook", MB_OK);
    } else if (n == 4 && Starts(a, "pump")) {
      PumpUntilCommand();
    }
    a += end ? n + 1 : n;
  }
  return 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) vask::testmodules::LogAttach("hook", instance);
  if (reason == DLL_PROCESS_DETACH) vask::testmodules::LogDetach("hook", reserved);
  return TRUE;
}
