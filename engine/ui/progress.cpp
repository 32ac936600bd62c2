#include "ui/progress.h"

#include "core/call_block.h"
#include "core/engine.h"
#include "core/messages.h"
#include "core/variable_table.h"
#include "log/install_log.h"
#include "resources/resource_ids.h"
#include "ui/billboards.h"
#include "ui/dialog_helpers.h"
#include "ui/message_box.h"
#include "ui/update_screen.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

constexpr COLORREF kFilledColour = RGB(0, 0, 127);

// The bar's unfilled colour: white, or the button face when the 3-D library offers registration.
COLORREF EmptyColour() {
  const COLORREF face = g_engine.modules.buttonFace;
  return face != CLR_INVALID ? face : RGB(255, 255, 255);
}

// The progress module's codes of progress reporting.
constexpr std::uint32_t kModuleReport = 1;
constexpr std::uint32_t kModuleClose = 2;


ProgressSources CurrentSources() {
  const fmt::HostParams* params = g_engine.host.params;
  const ScriptState& script = g_engine.script;
  ProgressSources s;
  if (params) {
    // The host's copy: Install File changes bit 16 there for the length of a read.
    s.options = params->options;
    s.bytesDone = params->bytesDone;
    s.archivePosition = params->archivePosition;
  }
  s.dataBase = g_engine.host.dataBase;
  const std::uint8_t* first = script.image ? script.image + script.headerLength : nullptr;
  if (first && script.pc >= first) s.instructionOffset = static_cast<std::uint32_t>(script.pc - first);
  s.streamLength = script.streamLength;
  s.progressTotal = script.header.totalBytes;
  return s;
}

// The block the progress module gets with every call, filled as for a built-in function.
void* ModuleInfo() {
  static const char kNoParameters[] = "";
  return &FillSmallCallBlock(g_engine.modules.progressInfo, CallLogHandle(), kNoParameters);
}

void ReportToModule(const char* text) {
  const Progress p = ComputeProgress();
  const UiState& ui = g_engine.ui;
  const std::uint32_t bytesDone = g_engine.host.params ? g_engine.host.params->bytesDone : 0;
  const std::uint32_t answer = g_engine.modules.progressUpdate(
      kModuleReport, g_engine.script.header.positionCode, ModuleInfo(), text, ProgressPermille(p),
      FilePermille(bytesDone, ui.currentFileStart, ui.currentFileSize));
  if (answer == 0) return;
  // The module's cancel control: its answer is the window to ask from. One that is no window
  // would make the question fail to show, and the user's Cancel would be lost.
  HWND owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(answer));
  if (!IsWindow(owner)) owner = nullptr;
  if (ConfirmExit(owner) && g_engine.host.params) g_engine.host.params->cancelRequested = 1;
}

BOOL InitProgressDialog(HWND dialog) {
  PrepareDialog(dialog);
  SetWindowTextA(dialog, Message(fmt::MessageId::ProgressTitle));
  SetDlgItemTextA(dialog, IDCANCEL, Message(fmt::MessageId::CancelLabel));
  if (HWND frame = GetDlgItem(dialog, IDC_PROGRESS_BAR)) {
    RECT r;
    GetWindowRect(frame, &r);
    RECT& bar = g_engine.ui.barRect;
    bar = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bar), 2);
    // Without the 3-D library the dialog draws the bar's frame itself.
    if (!g_engine.modules.ctl3dRegister) {
      ShowWindow(frame, SW_HIDE);
    } else {
      // With it the static shows as the frame around the bar. As a frame, not a filled rectangle:
      // a library that does not draw static rectangles as frames (Wine's stand-in, for one) would
      // otherwise fill it over the bar at every repaint.
      const LONG style = GetWindowLongA(frame, GWL_STYLE);
      SetWindowLongA(frame, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_BLACKFRAME);
    }
  }
  return TRUE;
}

void PaintBar(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  UiState& ui = g_engine.ui;
  const Progress p = ComputeProgress();
  char text[8];
  FormatPercent(ui.progressPercent, text);
  const int length = lstrlenA(text);
  SIZE extent{};
  GetTextExtentPointA(dc, text, length, &extent);
  const BarRect bar{ui.barRect.left, ui.barRect.top, ui.barRect.right, ui.barRect.bottom};
  const BarPlan plan = PlanBar(bar, p, extent.cx, extent.cy);
  // The text twice, each time clipped to one part in the other part's colour, so that it stays
  // readable where the fill's edge crosses it.
  auto part = [&](const BarRect& r, COLORREF background, COLORREF foreground) {
    const RECT clip{r.left, r.top, r.right, r.bottom};
    SetBkColor(dc, background);
    SetTextColor(dc, foreground);
    ExtTextOutA(dc, plan.textX, plan.textY, ETO_CLIPPED | ETO_OPAQUE, &clip, text, static_cast<UINT>(length), nullptr);
  };
  const COLORREF empty = EmptyColour();
  part(plan.filled, kFilledColour, empty);
  part(plan.unfilled, empty, kFilledColour);
  if (!g_engine.modules.ctl3dRegister) {
    const RECT frame{plan.frame.left, plan.frame.top, plan.frame.right, plan.frame.bottom};
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  EndPaint(dialog, &ps);
}

}  // namespace

Progress ComputeProgress() {
  const Progress p = ComputeProgressFrom(CurrentSources());
  g_engine.ui.progressPercent = p.percent;
  // The next billboard of a series is shown when the progress reaches its share.
  if (const BillboardTable* table = Billboards(); table && p.percent >= table->seriesThreshold)
    AdvanceBillboardSeries();
  return p;
}

namespace {

void MakeProgressWindow(const char* text) {
  UiState& ui = g_engine.ui;
  if (ui.progressWindow) return;
  HWND dialog = CreateDialogParamA(g_engine.host.engineInstance, MAKEINTRESOURCEA(IDD_PROGRESS),
                                   g_engine.host.mainWindow, CopyDlg, 0);
  if (!dialog) return;  // texts and refreshes are then simply not shown
  ui.progressWindow = dialog;
  PositionDialog(dialog, 2);
  if (text) SetDlgItemTextA(dialog, IDC_PROGRESS_TEXT, text);
  ShowWindow(dialog, SW_SHOW);
  EnableWindow(g_engine.host.mainWindow, FALSE);
}

}  // namespace

void OpenProgressWindow() { MakeProgressWindow(nullptr); }

void ReopenProgressWindow(const char* text) { MakeProgressWindow(text); }

void SetProgressText(const char* text) {
  UiState& ui = g_engine.ui;
  ui.progressActive = true;
  if (g_engine.modules.progressUpdate)
    ReportToModule(text);
  else if (ui.progressWindow && text)
    SetDlgItemTextA(ui.progressWindow, IDC_PROGRESS_TEXT, text);
}

void RefreshProgress() {
  const UiState& ui = g_engine.ui;
  if (!ui.progressWindow) return;
  RECT r = ui.barRect;
  InflateRect(&r, 1, 1);
  InvalidateRect(ui.progressWindow, &r, FALSE);
}

void DestroyProgressWindow() {
  UiState& ui = g_engine.ui;
  if (!ui.progressWindow) return;
  EnableWindow(g_engine.host.mainWindow, TRUE);
  HWND dialog = ui.progressWindow;
  ui.progressWindow = nullptr;
  DestroyWindow(dialog);
}

void CloseProgress() {
  UiState& ui = g_engine.ui;
  ui.progressActive = false;
  if (const ProgressUpdateFn update = g_engine.modules.progressUpdate) {
    update(kModuleClose, 0, ModuleInfo(), nullptr, 0, 0);
  } else {
    if (!ui.progressWindow) return;
    DestroyProgressWindow();
  }
  UpdateScreen(0);
}

}  // namespace vask::engine

extern "C" INT_PTR CALLBACK CopyDlg(HWND dialog, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  using namespace vask::engine;
  switch (message) {
    case WM_INITDIALOG:
      return InitProgressDialog(dialog);
    case WM_PAINT:
      PaintBar(dialog);
      return FALSE;
    case WM_COMMAND:
      // Any command: the Cancel button, Escape, the close box. The dialog stays; the run ends at
      // the next instruction boundary.
      if (dialog == g_engine.ui.progressWindow && ConfirmExit(dialog) && g_engine.host.params)
        g_engine.host.params->cancelRequested = 1;
      return FALSE;
  }
  return FALSE;
}
