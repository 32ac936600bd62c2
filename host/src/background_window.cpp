// The background window procedure and its painter.
#include "background_window.h"

namespace vask::host {

namespace {

constexpr char kClassName[] = "VaskHostBackground";

format::HostParams* g_params = nullptr;
format::DisplayGraphicsFn g_displayGraphics = nullptr;
bool g_discarding = false;  // the host itself destroys the window: no WM_QUIT
bool g_replaying = false;   // a replay's own mode changes are not answered again

// What a video window (an MCI window of the engine's Play Media, a child of this window) tells
// its parent when its mode changes: MCIWNDM_NOTIFYMODE with the window and the new mode.
constexpr UINT kMciWndNotifyMode = WM_USER + 200;
constexpr LPARAM kMciModeStop = 525;  // MCI_MODE_STOP
constexpr UINT kMciPlay = 0x0806;
constexpr UINT kMciSeek = 0x0807;
constexpr LPARAM kMciWndStart = -1;  // MCIWND_START: the clip's first frame

// A clip that has stopped plays again from its start while the engine's VideoLoops bit is set
// (a Display Billboard clears it, which ends the replays).
void ReplayIfLooping(HWND video, LPARAM mode) {
  if (mode != kMciModeStop || g_replaying || !g_params) return;
  if (!(g_params->displayState & format::display_state::kVideoLoops) || !IsWindow(video)) return;
  g_replaying = true;
  SendMessageA(video, kMciSeek, 0, kMciWndStart);
  SendMessageA(video, kMciPlay, 0, 0);
  g_replaying = false;
}

// A dark blue vertical gradient in 64 bands: cheap enough for every repaint.
// Only the bands that meet `area` are filled.
void PaintBackdrop(HDC dc, const RECT& area, HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const int height = client.bottom - client.top;
  constexpr int kBands = 64;
  for (int i = 0; i < kBands; ++i) {
    RECT band = client;
    band.top = client.top + height * i / kBands;
    band.bottom = client.top + height * (i + 1) / kBands;
    if (band.bottom <= area.top || band.top >= area.bottom) continue;
    band.left = area.left;
    band.right = area.right;
    int blue = 160 - i * 2;
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, blue));
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
}

LRESULT CALLBACK BackgroundProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == format::kWaitTimerId && g_params) g_params->timerWait = 0;
      // kDownloadTimerId only wakes the message loop while the download module runs.
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers the whole area
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      // The backdrop is painted whatever BackdropShown says: the engine sets that bit once a tiled
      // opaque billboard is shown (or the script's options say billboards cover the screen) and
      // never clears it, so skipping the backdrop would leave an erased tile, or the screen
      // before the first billboard, unpainted. Only the update region is painted, and the
      // billboards are drawn over it in the same paint.
      RECT area;
      if (GetClipBox(dc, &area) == NULLREGION) GetClientRect(window, &area);
      PaintBackdrop(dc, area, window);
      if (g_displayGraphics) g_displayGraphics(window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case kMciWndNotifyMode:
      ReplayIfLooping(reinterpret_cast<HWND>(wParam), lParam);
      return 0;
    case WM_CLOSE:
      return 0;  // only the engine ends this window
    case WM_DESTROY:
      if (!g_discarding) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

HWND CreateBackgroundWindow(HINSTANCE instance, format::HostParams* params,
                            format::DisplayGraphicsFn displayGraphics, int width, int height, bool hidden) {
  g_params = params;
  g_displayGraphics = displayGraphics;
  g_discarding = false;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = BackgroundProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);  // fails harmlessly when a previous run registered it
  HWND window = CreateWindowExA(0, kClassName, "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height,
                                nullptr, nullptr, instance, nullptr);
  if (window && !hidden) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
  return window;
}

void DiscardBackgroundWindow(HWND window) {
  if (window && IsWindow(window)) {
    g_discarding = true;
    DestroyWindow(window);
    g_discarding = false;
  }
  g_params = nullptr;
  g_displayGraphics = nullptr;
}

}  // namespace vask::host
