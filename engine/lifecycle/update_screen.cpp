#include "lifecycle/update_screen.h"

#include <windows.h>

#include "lifecycle/engine.h"
#include "ui/dialog_helpers.h"

namespace vask::engine {

void TimedWait(unsigned milliseconds, bool timed) {
  vask::format::HostParams* params = g_engine.host.params;
  if (!params) return;
  volatile std::uint32_t* timerWait = &params->timerWait;
  // Without a running timer nobody would clear timerWait: then there is nothing to wait for.
  bool timerSet = false;
  if (timed) {
    *timerWait = 1;
    timerSet = SetTimer(g_engine.host.mainWindow, vask::format::kWaitTimerId, milliseconds, nullptr) != 0;
    if (!timerSet) *timerWait = 0;
  }
  PumpMessages();
  MSG msg;
  while (*timerWait != 0) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The host is quitting: leave the quit for the engine's last message loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got == -1) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (timerSet) KillTimer(g_engine.host.mainWindow, vask::format::kWaitTimerId);
}

}  // namespace vask::engine

extern "C" int __stdcall UpdateScreen(int wait) {
  using vask::engine::g_engine;
  // The progress display refresh belongs here once the progress window exists.
  vask::engine::TimedWait(500, wait != 0 && g_engine.ui.displayPacing);
  return 0;
}
