#include "ui/wizard_frame.h"

#include "core/engine.h"
#include "ui/message_box.h"

namespace vask::engine {
namespace {

constexpr char kWizardClass[] = "NPVQWizard";
// WS_POPUP | WS_CAPTION | WS_SYSMENU and 0x80 (the dialog style bit of a modal frame).
constexpr DWORD kFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | 0x80;

// The page of the innermost open level of the running custom dialog set, or null.
HWND InnermostPage() {
  const DialogSetState& s = g_engine.ui.dialogs;
  if (s.nestingLevel < 0 || s.nestingLevel >= vask::format::dialog_set::kNestingLevels) return nullptr;
  return s.levels[s.nestingLevel].window;
}

// The 3-D library paints the frame's caption and border when it registered.
bool FramePaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const ModuleState& modules = g_engine.modules;
  if (!modules.ctl3dDlgFramePaint || !modules.ctl3dCanRegister()) return false;
  result = modules.ctl3dDlgFramePaint(window, message, wParam, lParam);
  return true;
}

}  // namespace

void RegisterWizardClass() {
  WNDCLASSA wc{};
  wc.style = 0;
  wc.lpfnWndProc = WizardDlg;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = g_engine.host.engineInstance;
  wc.hIcon = nullptr;
  wc.hCursor = nullptr;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = kWizardClass;
  RegisterClassA(&wc);  // a second run in the same process finds it registered
}

void CreateWizardFrame() {
  UiState& ui = g_engine.ui;
  ui.wizardFrame = CreateWindowExA(WS_EX_DLGMODALFRAME, kWizardClass, "", kFrameStyle, 0, 0, 1, 1,
                                   g_engine.host.mainWindow, nullptr, g_engine.host.engineInstance, nullptr);
  ui.frameNeedsLayout = true;
}

void DestroyWizardFrame(bool enableMain) {
  UiState& ui = g_engine.ui;
  if (enableMain) EnableWindow(g_engine.host.mainWindow, TRUE);
  HWND frame = ui.wizardFrame;
  ui.wizardFrame = nullptr;
  if (frame) DestroyWindow(frame);
}

}  // namespace vask::engine

extern "C" LRESULT CALLBACK WizardDlg(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace vask::engine;
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      EnableWindow(g_engine.host.mainWindow, FALSE);
      return result;
    }
    case WM_SETFOCUS:
      // The page of the innermost open level of the running set gets the focus given to the frame.
      if (HWND page = InnermostPage()) SetFocus(page);
      return 0;
    case WM_SETTEXT: {
      LRESULT ignored;
      FramePaint(window, message, wParam, lParam, ignored);
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE: {
      LRESULT result;
      if (FramePaint(window, message, wParam, lParam, result)) return result;
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_ERASEBKGND:
      return 1;  // the page covers the frame
    case WM_SYSCOMMAND:
      switch (wParam) {
        case SC_MAXIMIZE:
        case SC_MINIMIZE:
        case SC_SIZE:
          return 0;
        case SC_CLOSE:
          if (!ConfirmExit(window)) return 0;
          break;
      }
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_DESTROY:
      // Closed through its close box: the frame is gone, whoever destroyed it.
      if (window == g_engine.ui.wizardFrame) g_engine.ui.wizardFrame = nullptr;
      return DefWindowProcA(window, message, wParam, lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
