/*
 * Fills a modal dialog from the UI state's texts and writes the typed path back into the buffer
 * the edit field started from. The dialog procedure ends the box with the command's id, which the
 * opening function passes on to its caller.
 */
#include "ui/path_dialog.h"

#include "core/engine.h"
#include "core/messages.h"
#include "resources/resource_ids.h"
#include "ui/dialog_helpers.h"
#include "ui/message_box.h"

namespace vask::engine {
namespace {

using vask::format::MessageId;

BOOL InitPathDialog(HWND dialog) {
  const UiState& ui = g_engine.ui;
  PrepareDialog(dialog);
  SetDlgItemTextA(dialog, IDOK, Message(MessageId::OkLabel));
  SetDlgItemTextA(dialog, IDCANCEL, Message(MessageId::CancelLabel));
  SetWindowTextA(dialog, ui.pathDialogTitle);
  SetDlgItemTextA(dialog, IDC_PATH_EDIT, ui.pathDialogText);
  SetDlgItemTextA(dialog, IDC_PATH_LABEL, ui.pathDialogLabel);
  SetDlgItemTextA(dialog, IDC_PATH_PROMPT, ui.pathDialogPrompt);
  SetDlgItemTextA(dialog, IDC_PATH_NOTE, Message(MessageId::PathDialogNote));
  PositionDialog(dialog, 1);
  return TRUE;
}

}  // namespace

int ShowPathDialog() {
  const INT_PTR result = DialogBoxParamA(g_engine.host.engineInstance, MAKEINTRESOURCEA(IDD_PATH),
                                         g_engine.host.mainWindow, PathNameDlg, 0);
  // A dialog that could not be created yields 0 or -1, which counts as Cancel here although no
  // exit question was asked.
  return result == IDOK ? IDOK : IDCANCEL;
}

extern "C" INT_PTR CALLBACK PathNameDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      return InitPathDialog(dialog);
    case WM_COMMAND: {
      // Only a plain click, Enter or Escape: notifications of the edit field carry a code too.
      if (wParam != IDOK && wParam != IDCANCEL) return FALSE;
      // A refused exit returns before the buffer is touched, and the dialog stays open.
      if (wParam == IDCANCEL && !ConfirmExit(dialog)) return TRUE;
      char* text = g_engine.ui.pathDialogText;
      if (GetDlgItemTextA(dialog, IDC_PATH_EDIT, text, kPathBuffer) == 0) text[0] = 0;
      text[kPathBuffer - 1] = 0;
      // OK with an empty field keeps the dialog open, but the stored path is already cleared by
      // then.
      if (text[0] != 0 || wParam == IDCANCEL) EndDialog(dialog, static_cast<INT_PTR>(wParam));
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace vask::engine
