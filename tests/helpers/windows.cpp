// vaskwindows.exe: two top-level windows for the tests of the end of an installation. One belongs
// to a thread that stops taking messages once the window exists (a hung program); the other takes
// them and records what the desktop's programs are told.
//
//   vaskwindows --log FILE [--ready FILE] [--stop FILE] [--no-hung] [--until-environment] [--lifetime MS]
//
// The log gets one line a message: "setting=TEXT" for WM_WININICHANGE (TEXT the lParam string, or
// "(null)"), "font-change" for WM_FONTCHANGE, "query-end-session" and "end-session=N" (wParam). The ready file is written once both
// windows exist (--no-hung: only the listener). The program ends after the "Environment" setting with --until-environment, at
// WM_ENDSESSION, once the stop file exists (looked for every 100 ms), or after the lifetime
// (default 60000 ms).
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string g_log;
std::string g_stop;
constexpr UINT_PTR kLifetimeTimer = 1, kStopTimer = 2;
bool g_untilEnvironment = false;

void Append(const std::string& path, const std::string& text) {
  HANDLE f = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WININICHANGE: {
      const char* text = reinterpret_cast<const char*>(lParam);
      Append(g_log, std::string("setting=") + (text ? text : "(null)") + "\n");
      if (g_untilEnvironment && text && std::strcmp(text, "Environment") == 0) PostQuitMessage(0);
      return 0;
    }
    case WM_FONTCHANGE:
      Append(g_log, "font-change\n");
      return 0;
    case WM_QUERYENDSESSION:
      Append(g_log, "query-end-session\n");
      return TRUE;
    case WM_ENDSESSION:
      Append(g_log, "end-session=" + std::to_string(wParam) + "\n");
      if (wParam) PostQuitMessage(0);
      return 0;
    case WM_TIMER:
      if (wParam == kLifetimeTimer || GetFileAttributesA(g_stop.c_str()) != INVALID_FILE_ATTRIBUTES) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND MakeWindow(const char* title) {
  return CreateWindowExA(0, "VaskWindowsClass", title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

HANDLE g_hungReady;

DWORD WINAPI HungThread(void*) {
  MakeWindow("vaskwindows hung");
  SetEvent(g_hungReady);
  // Never takes another message: whoever sends one to this window waits.
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WaitForSingleObject(never, INFINITE);
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  std::string ready;
  bool hung = true;
  UINT lifetime = 60000;
  for (int i = 1; i < __argc; ++i) {
    const std::string arg = __argv[i];
    if (arg == "--log" && i + 1 < __argc)
      g_log = __argv[++i];
    else if (arg == "--ready" && i + 1 < __argc)
      ready = __argv[++i];
    else if (arg == "--lifetime" && i + 1 < __argc)
      lifetime = static_cast<UINT>(std::strtoul(__argv[++i], nullptr, 10));
    else if (arg == "--stop" && i + 1 < __argc)
      g_stop = __argv[++i];
    else if (arg == "--no-hung")
      hung = false;
    else if (arg == "--until-environment")
      g_untilEnvironment = true;
  }
  if (g_log.empty()) return 2;

  WNDCLASSA wc = {};
  wc.lpfnWndProc = ListenerProc;
  wc.hInstance = instance;
  wc.lpszClassName = "VaskWindowsClass";
  RegisterClassA(&wc);
  if (hung) {
    g_hungReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, HungThread, nullptr, 0, nullptr);
    if (!thread) return 1;
    WaitForSingleObject(g_hungReady, INFINITE);
  }
  HWND listener = MakeWindow("vaskwindows listener");
  if (!listener) return 1;
  SetTimer(listener, kLifetimeTimer, lifetime, nullptr);
  if (!g_stop.empty()) SetTimer(listener, kStopTimer, 100, nullptr);
  if (!ready.empty()) Append(ready, "ready\n");

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The hung thread never returns; ending the process ends it.
  ExitProcess(0);
}
