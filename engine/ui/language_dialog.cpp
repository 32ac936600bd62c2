#include "ui/language_dialog.h"

#include "lifecycle/engine_state.h"
#include "resources/resource_ids.h"
#include "ui/dialog_helpers.h"
#include "variables/variable_table.h"
#include "variables/variables.h"

namespace vask::engine {
namespace {

// Option bit: show the dialog even when a language matches the system's.
constexpr std::uint32_t kAlwaysAskLanguage = 0x100000;

// The string at the program counter; moves the counter past its NUL. The header was checked for
// complete strings before, but a string without its NUL before the end of the image reads as "".
const char* TakeString() {
  std::uint8_t* end = g_engine.pc;
  while (end < g_engine.scriptEnd && *end) ++end;
  if (end >= g_engine.scriptEnd) {
    g_engine.pc = g_engine.scriptEnd;
    return "";
  }
  const char* s = reinterpret_cast<const char*>(g_engine.pc);
  g_engine.pc = end + 1;
  return s;
}

void ChooseLanguage(int index, const char* name) {
  g_engine.selectedLanguage = index;
  SetVariableByIndex(kLangSlot, name);
}

BOOL InitLanguageDialog(HWND dialog) {
  PrepareDialog(dialog);
  SetWindowTextA(dialog, g_engine.pathDialogTitle);
  SetDlgItemTextA(dialog, IDC_LANG_PROMPT, g_engine.pathDialogPrompt);
  HWND extractList = GetDlgItem(dialog, IDC_LANG_MULTI_LIST);
  ShowWindow(extractList, SW_HIDE);
  EnableWindow(extractList, FALSE);

  HWND list = GetDlgItem(dialog, IDC_LANG_LIST);
  bool matched = false;
  for (int i = 0; i < g_engine.languageCount; ++i) {
    const char* name = TakeString();
    const char* code = TakeString();
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (lstrcmpiA(code, g_engine.pathDialogText) == 0) {  // the last match wins
      SendMessageA(list, LB_SETCURSEL, i, 0);
      ChooseLanguage(i, name);
      matched = true;
    }
  }

  if (matched && g_engine.runMode != RunMode::Test && !(g_engine.options & kAlwaysAskLanguage)) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  PositionDialog(dialog, 0);
  return TRUE;
}

// OK, Cancel or a double click: take the selected language. Ends the dialog when there is one or
// the user cancelled.
void Answer(HWND dialog, int button) {
  HWND list = GetDlgItem(dialog, IDC_LANG_LIST);
  const LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (index != LB_ERR) {
    char name[kPathBuffer];
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, index, 0);
    if (length >= 0 && length < kPathBuffer) {
      SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(name));
    } else {
      name[0] = '\0';  // cannot happen with names from the header; never overrun the buffer
    }
    ChooseLanguage(static_cast<int>(index), name);
  }
  if (index != LB_ERR || button == IDCANCEL) EndDialog(dialog, button);
}

}  // namespace

int ShowLanguageDialog() {
  const INT_PTR result = DialogBoxParamA(g_engine.engineInstance, MAKEINTRESOURCEA(IDD_LANGUAGE),
                                         g_engine.mainWindow, LanguageDlg, 0);
  return result == IDOK ? IDOK : IDCANCEL;
}

INT_PTR CALLBACK LanguageDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return InitLanguageDialog(dialog);
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if ((id == IDC_LANG_LIST || id == IDC_LANG_MULTI_LIST) && code == LBN_DBLCLK) {
        Answer(dialog, IDOK);
        return TRUE;
      }
      if (id == IDOK || id == IDCANCEL) {
        Answer(dialog, id);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace vask::engine
