#include "lifecycle/update_screen.h"

#include <windows.h>

#include "lifecycle/engine.h"
#include "ui/dialog_helpers.h"
#include "ui/progress.h"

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
  using namespace vask::engine;
  if (g_engine.modules.progressUpdate)
    SetProgressText(nullptr);
  else if (g_engine.ui.progressWindow)
    RefreshProgress();
  TimedWait(500, wait != 0 && g_engine.ui.displayPacing);
  return 0;
}

extern "C" int __stdcall DisplayGraphics(HWND /*window*/, HDC /*dc*/) {
  using vask::engine::g_engine;
  // The billboards are painted into dc here once they exist. The host may paint before VaskMain
  // has taken its parameter block.
  if (vask::format::HostParams* params = g_engine.host.params)
    params->displayState =
        static_cast<std::uint8_t>(params->displayState & ~vask::format::display_state::kPaintNewOnly);
  return 0;
}
