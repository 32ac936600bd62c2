#include "ui/update_screen.h"

#include <windows.h>

#include "core/engine.h"
#include "ui/billboard_paint.h"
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

// Repainting and dispatching waiting messages costs a round trip to the window system (under Wine
// about 80 us), far more than most instructions. Between instructions it is enough to do it often
// enough that the screen, the dialogs' owners and the DDE service stay responsive: at most once
// per refresh interval. Long instructions refresh the screen themselves while they work; a cancel
// set by a message is seen after the next refresh, at an instruction boundary as before.
constexpr DWORD kRefreshIntervalMs = 15;

void RefreshBetweenInstructions() {
  UiState& ui = g_engine.ui;
  const DWORD now = GetTickCount();
  if (ui.tailRefreshed && now - ui.lastTailRefresh < kRefreshIntervalMs) return;
  ui.tailRefreshed = true;
  ui.lastTailRefresh = now;
  UpdateWindow(g_engine.host.mainWindow);
  UpdateScreen(0);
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

extern "C" int __stdcall DisplayGraphics(HWND /*window*/, HDC dc) {
  // The host may paint before VaskMain has made the billboard table: then there is nothing to paint.
  vask::engine::PaintBillboards(dc);
  return 0;
}
