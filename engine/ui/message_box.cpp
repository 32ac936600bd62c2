#include "ui/message_box.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/engine.h"
#include "core/errors.h"
#include "core/messages.h"
#include "resources/resource_ids.h"
#include "ui/dialog_helpers.h"
#include "ui/dialog_layout.h"
#include "ui/message_box_flow.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;
using fmt::MessageId;

constexpr unsigned char kExitQuestionStyle = 15;   // two answers, no Cancel, question icon
constexpr unsigned char kConfirmExitStyle = 143;   // as 15, Cancel answers at once

// What one showing box needs; lives on ShowMessageBox's stack while the box is up.
struct BoxRequest {
  const char* text;
  const char* title;
  unsigned char style;
  HICON icon = nullptr;
  HFONT font = nullptr;  // made on WM_INITDIALOG, deleted on WM_DESTROY
};

// The running custom dialog set's wizard window owns a box once dialog sets exist; else the
// progress dialog when it is open, else the main window.
HWND DefaultOwner() { return g_engine.ui.progressWindow ? g_engine.ui.progressWindow : g_engine.host.mainWindow; }

LPCSTR SystemIconName(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information: return IDI_ASTERISK;
    case BoxIcon::Exclamation: return IDI_EXCLAMATION;
    case BoxIcon::Question: return IDI_QUESTION;
    case BoxIcon::Stop: return IDI_HAND;
    case BoxIcon::None: break;
  }
  return nullptr;
}

RECT ClientRectOf(HWND control, HWND dialog) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The box's text font: the dialog's font at the header's size, bold (light in LightFontMode), in
// the header's face and character set. Null when the dialog's font cannot be read.
HFONT MakeBoxFont(HWND dialog, HDC textDc) {
  HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA lf;
  if (!dialogFont || GetObjectA(dialogFont, sizeof lf, &lf) != sizeof lf) return nullptr;
  // Before the header is read there is no size or face of the script's own; keep the template's.
  if (g_engine.script.header.fontSize != 0) lf.lfHeight = -MulDiv(g_engine.script.header.fontSize, GetDeviceCaps(textDc, LOGPIXELSY), 72);
  lf.lfWeight = g_engine.ui.lightFontMode ? 300 : 700;
  if (g_engine.script.header.fontFace[0]) lstrcpynA(lf.lfFaceName, g_engine.script.header.fontFace, LF_FACESIZE);
  lf.lfCharSet = g_engine.script.header.fontCharset;
  return CreateFontIndirectA(&lf);
}

BOOL InitBox(HWND dialog, BoxRequest& box) {
  Subclass3d(dialog);
  const MessageBoxPlan plan = PlanMessageBox(box.style);

  HWND buttons[3];
  for (int b = 0; b < 3; ++b) {
    buttons[b] = GetDlgItem(dialog, kBoxButtonIds[b]);
    if (!plan.shown[b]) {
      ShowWindow(buttons[b], SW_HIDE);
    } else if (MessagesLoaded()) {
      SetWindowTextA(buttons[b], Message(plan.captionMessage[b]));
    } else if (b == kFirstButton) {
      SetWindowTextA(buttons[b], "OK");
    }  // other captions keep the template's words until the messages exist
  }

  if (const LPCSTR name = SystemIconName(plan.icon)) box.icon = LoadIconA(nullptr, name);
  SetWindowTextA(dialog, box.title);
  HWND textControl = GetDlgItem(dialog, IDC_BOX_TEXT);
  SetWindowTextA(textControl, box.text);

  // Measure the text in the font it will be shown in.
  RECT r = ClientRectOf(textControl, dialog);
  const int w0 = r.right - r.left;
  const int h0 = r.bottom - r.top;
  HDC dc = GetDC(textControl);
  box.font = MakeBoxFont(dialog, dc);
  if (box.font) SendMessageA(textControl, WM_SETFONT, reinterpret_cast<WPARAM>(box.font), FALSE);
  HFONT measureFont = box.font ? box.font : reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  HGDIOBJ previous = measureFont ? SelectObject(dc, measureFont) : nullptr;
  DrawTextA(dc, box.text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  if (previous) SelectObject(dc, previous);
  ReleaseDC(textControl, dc);

  const RECT first = ClientRectOf(buttons[kFirstButton], dialog);
  const int minimum = MinimumTextWidth(first.right - first.left, plan.slotCount);
  if (r.right - r.left < minimum) r.right = r.left + minimum;

  const int dH = (r.bottom - r.top) - h0;
  int dW = (r.right - r.left) - w0;
  if (box.icon) {
    OffsetRect(&r, kIconShift, 0);
    dW += kIconShift;
  }
  MoveWindow(textControl, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);

  RECT d;
  GetWindowRect(dialog, &d);
  const int width = (d.right - d.left) + dW;
  SetWindowPos(dialog, nullptr, 0, 0, width, (d.bottom - d.top) + dH,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);

  RECT rects[3];
  std::array<int, 3> widths{}, lefts{};
  for (int b = 0; b < 3; ++b) {
    rects[b] = ClientRectOf(buttons[b], dialog);
    widths[b] = rects[b].right - rects[b].left;
    lefts[b] = rects[b].left;
  }
  const std::array<int, 3> placed = ButtonLefts(width, plan, widths, lefts);
  for (int b = 0; b < 3; ++b) {
    if (!plan.shown[b]) continue;
    if (box.font) SendMessageA(buttons[b], WM_SETFONT, reinterpret_cast<WPARAM>(box.font), FALSE);
    MoveWindow(buttons[b], placed[b], rects[b].top + dH, widths[b], rects[b].bottom - rects[b].top, FALSE);
  }

  PositionDialog(dialog, 1);
  return TRUE;  // the system gives the focus to the default button
}

int ShowBox(HWND owner, const char* text, const char* title, unsigned char style) {
  BoxRequest box{text ? text : "", title ? title : "", style};
  return static_cast<int>(DialogBoxParamA(g_engine.host.engineInstance, MAKEINTRESOURCEA(IDD_MESSAGE_BOX), owner,
                                          MessageBoxDlg, reinterpret_cast<LPARAM>(&box)));
}

}  // namespace

int ShowMessageBox(HWND owner, const char* text, const char* title, unsigned char style) {
  if (g_engine.host.params && g_engine.host.params->silent) return 1;
  if (!owner) owner = DefaultOwner();
  // Before the MessageTable exists the exit question has no words: a Cancel then simply answers 2.
  const MessageBoxAnswer answer = RunMessageBoxFlow(
      style, MessagesLoaded(), [&] { return ShowBox(owner, text, title, style); },
      [&] { return ShowBox(owner, Message(MessageId::ConfirmExit), Message(MessageId::QuestionTitle), kExitQuestionStyle); });
  if (answer.userLeft) g_engine.host.userLeft = true;
  return answer.result;
}

// Declared by the error path (core/errors.h), which has kept the text before it is shown.
void ShowErrorText(const char* text) {
  ShowMessageBox(nullptr, text, MessagesLoaded() ? Message(MessageId::ErrorTitle) : fmt::kUnloadedErrorTitle, kErrorStyle);
}

bool ConfirmExit(HWND owner) {
  if (ShowMessageBox(owner, Message(MessageId::ConfirmExit), Message(MessageId::QuestionTitle), kConfirmExitStyle) != 1)
    return false;
  g_engine.host.userLeft = true;
  return true;
}

extern "C" INT_PTR CALLBACK MessageBoxDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<BoxRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      if (!lParam) {
        EndDialog(dialog, 2);
        return TRUE;
      }
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      return InitBox(dialog, *reinterpret_cast<BoxRequest*>(lParam));
    }
    case WM_PAINT: {
      if (!box || !box->icon) return FALSE;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      DrawIcon(dc, kIconX, kIconY, box->icon);
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      // Any command ends the box: the buttons' ids are the answers, Escape and the close box give 2.
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      if (box && box->font) {
        DeleteObject(box->font);
        box->font = nullptr;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace vask::engine
