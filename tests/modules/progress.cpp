// vaskprogress.dll: a progress module for the tests. "Update" records every call; its start call
// hands back a hidden window as its dialog and tries the engine's HandleFtp, again later (with
// VASK_TEST_DOWNLOAD=1 after loading the download module through the test engine's export).
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "module_log.h"

namespace {

using vask::testmodules::LogLine;

HWND g_dialog;
HINSTANCE g_module;

// The first two fields of the call block: its size and the host's window.
void LogBlock(const void* info, char* out, std::size_t size) {
  if (!info) {
    std::snprintf(out, size, "info=0");
    return;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(info);
  std::uint16_t blockSize = 0;
  std::uint32_t window = 0;
  std::memcpy(&blockSize, bytes, 2);
  std::memcpy(&window, bytes + 4, 4);
  std::snprintf(out, size, "info=%u mainWindow=0x%lx mainWindowValid=%d", blockSize, static_cast<unsigned long>(window),
                IsWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window))) ? 1 : 0);
}

void TryHandleFtp(const char* when) {
  using HandleFtpFn = int(WINAPI*)(std::uint32_t, std::uint32_t, std::uint32_t);
  HMODULE engine = GetModuleHandleA("VASK0132.dll");
  auto handleFtp = engine ? reinterpret_cast<HandleFtpFn>(reinterpret_cast<void*>(GetProcAddress(engine, "HandleFtp")))
                          : nullptr;
  if (!handleFtp) {
    LogLine("progress HandleFtp %s missing", when);
    return;
  }
  LogLine("progress HandleFtp %s result=%d", when, handleFtp(11, 22, 33));
}

// Posted at the start call: the first message loop after it (before shutdown at the latest), when
// every support item has been written, loads the download module (VASK_TEST_DOWNLOAD=1) and tries
// HandleFtp again.
constexpr UINT kLater = WM_APP + 1;

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kLater) return DefWindowProcA(window, message, wParam, lParam);
  if (vask::testmodules::EnvironmentSet("VASK_TEST_DOWNLOAD")) {
    using LoadFn = int(WINAPI*)();
    HMODULE engine = GetModuleHandleA("VASK0132.dll");
    auto load =
        engine ? reinterpret_cast<LoadFn>(reinterpret_cast<void*>(GetProcAddress(engine, "VaskTestLoadDownloadModule")))
               : nullptr;
    LogLine("progress load-download result=%d", load ? load() : -1);
  }
  TryHandleFtp("later");
  return 0;
}

HWND MakeDialog() {
  WNDCLASSA c{};
  c.lpfnWndProc = DialogProc;
  c.hInstance = g_module;
  c.lpszClassName = "VaskProgressTest";
  RegisterClassA(&c);
  return CreateWindowExA(0, "VaskProgressTest", "vaskprogress", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, g_module,
                         nullptr);
}

}  // namespace

extern "C" std::uint32_t WINAPI Update(std::uint32_t code, std::uint32_t position, void* info, const char* text,
                                       std::uint32_t overall, std::uint32_t item) {
  char block[128];
  LogBlock(info, block, sizeof block);
  LogLine("progress Update code=%lu position=%lu %s text=%s overall=%lu item=%lu", static_cast<unsigned long>(code),
          static_cast<unsigned long>(position), block, text ? text : "(null)", static_cast<unsigned long>(overall),
          static_cast<unsigned long>(item));
  if (code == 0) {
    TryHandleFtp("start");
    g_dialog = MakeDialog();
    LogLine("progress dialog handle=0x%lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(g_dialog)));
    if (g_dialog) PostMessageA(g_dialog, kLater, 0, 0);
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(g_dialog));
  }
  if (code == 3 && g_dialog) {
    DestroyWindow(g_dialog);
    g_dialog = nullptr;
    UnregisterClassA("VaskProgressTest", g_module);
  }
  return 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    vask::testmodules::LogAttach("progress", instance);
  }
  if (reason == DLL_PROCESS_DETACH) vask::testmodules::LogDetach("progress", reserved);
  return TRUE;
}
