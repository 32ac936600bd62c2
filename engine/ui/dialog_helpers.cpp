#include "ui/dialog_helpers.h"

#include "core/engine.h"
#include "ui/dialog_layout.h"

namespace vask::engine {
namespace {

// Flags for Ctl3dSubclassDlgEx: buttons, list and combo boxes, edit and static controls.
constexpr DWORD kCtl3dAllControls = 0x38;

void MoveNoRedraw(HWND window, int x, int y, int w, int h) {
  SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// Copies the dialog's own font and changes weight and character set. Null when the dialog reports
// no font or its description cannot be read.
HFONT MakeLightFont(HWND dialog) {
  HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA lf;
  if (!dialogFont || GetObjectA(dialogFont, sizeof lf, &lf) != sizeof lf) return nullptr;
  lf.lfWeight = 300;
  lf.lfCharSet = g_engine.script.header.fontCharset;
  // A script for another character set brings its own face; its size then follows the header too.
  if (g_engine.script.header.fontCharset != 0) {
    if (g_engine.script.header.fontSize != 0) {
      HDC dc = GetDC(dialog);
      // A negative height asks for character height without internal leading: 9 points at 96
      // pixels per inch give -12.
      lf.lfHeight = -MulDiv(g_engine.script.header.fontSize, GetDeviceCaps(dc, LOGPIXELSY), 72);
      ReleaseDC(dialog, dc);
    }
    if (g_engine.script.header.fontFace[0]) lstrcpynA(lf.lfFaceName, g_engine.script.header.fontFace, LF_FACESIZE);
  }
  return CreateFontIndirectA(&lf);
}

BOOL CALLBACK WidenChild(HWND child, LPARAM dialogParam) {
  HWND dialog = reinterpret_cast<HWND>(dialogParam);
  HWND parent = GetParent(child);
  RECT r;
  GetWindowRect(child, &r);
  // Screen coordinates become the parent's client coordinates, which SetWindowPos expects for a
  // child window.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  // Controls inside group controls keep their place; only the dialog's own children are widened.
  if (parent == dialog) {
    // Widening both edges, not the width alone, keeps neighbours aligned: 60 to 120 becomes 70 to
    // 140.
    const int left = WidenSixth(r.left);
    const int right = WidenSixth(r.right);
    MoveNoRedraw(child, left, r.top, right - left, r.bottom - r.top);
  }
  SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(g_engine.ui.lightFont), FALSE);
  return TRUE;
}

}  // namespace

void PositionDialog(HWND dialog, int mode) {
  RECT r;
  if (!GetWindowRect(dialog, &r)) return;
  const Point p = DialogOrigin(mode, g_engine.script.header.positionDialogs, g_engine.script.header.positionCode, g_engine.host.screenWidth,
                               g_engine.host.screenHeight, r.right - r.left, r.bottom - r.top);
  SetWindowPos(dialog, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void PrepareDialog(HWND dialog) {
  RECT r;
  if (GetWindowRect(dialog, &r)) {
    // These are screen coordinates, so the dialog also shifts right as it grows: 120 to 420
    // becomes 140 to 490.
    const int left = WidenSixth(r.left);
    const int right = WidenSixth(r.right);
    MoveNoRedraw(dialog, left, r.top, right - left, r.bottom - r.top);
  }
  Subclass3d(dialog);
  if (!g_engine.ui.lightFontMode) return;
  // If creation fails, the controls keep their font and places, and the next prepared dialog tries
  // again.
  if (!g_engine.ui.lightFont) g_engine.ui.lightFont = MakeLightFont(dialog);
  if (g_engine.ui.lightFont) EnumChildWindows(dialog, WidenChild, reinterpret_cast<LPARAM>(dialog));
}

void Subclass3d(HWND dialog) {
  if (g_engine.modules.ctl3dSubclassDlgEx) g_engine.modules.ctl3dSubclassDlgEx(dialog, kCtl3dAllControls);
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      // Leave at once: another round would fetch the quit message just posted and never end.
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void DeleteLightFont() {
  if (g_engine.ui.lightFont) {
    DeleteObject(g_engine.ui.lightFont);
    g_engine.ui.lightFont = nullptr;
  }
}

}  // namespace vask::engine
