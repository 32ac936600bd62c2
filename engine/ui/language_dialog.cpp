#include "ui/language_dialog.h"

#include "core/engine.h"
#include "resources/resource_ids.h"
#include "ui/dialog_helpers.h"
#include "ui/extract_list_dialog.h"

namespace vask::engine {
namespace {

BOOL InitLanguageDialog(HWND dialog, LanguageRequest& request) {
  PrepareDialog(dialog);
  SetWindowTextA(dialog, request.title);
  SetDlgItemTextA(dialog, IDC_LANG_PROMPT, request.prompt);
  HWND extractList = GetDlgItem(dialog, IDC_LANG_MULTI_LIST);
  // The template carries both lists, so the one not in use is hidden and disabled.
  ShowWindow(extractList, SW_HIDE);
  EnableWindow(extractList, FALSE);

  HWND list = GetDlgItem(dialog, IDC_LANG_LIST);
  bool matched = false;
  const auto& languages = *request.languages;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(languages[i].name.c_str()));
    // The comparison ignores case, so "EN" matches "en".
    if (lstrcmpiA(languages[i].code.c_str(), request.systemCode) == 0) {  // the last match wins
      SendMessageA(list, LB_SETCURSEL, i, 0);
      request.chosen = static_cast<int>(i);
      matched = true;
    }
  }
  if (matched && request.acceptMatch) {
    // Ending the dialog during WM_INITDIALOG closes it before it is shown, so it needs no placing.
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  PositionDialog(dialog, 0);
  return TRUE;
}

// OK, Cancel or a double click: take the selected language. Ends the dialog when there is one or
// the user cancelled.
void Answer(HWND dialog, LanguageRequest& request, int button) {
  const LRESULT index = SendMessageA(GetDlgItem(dialog, IDC_LANG_LIST), LB_GETCURSEL, 0, 0);
  if (index != LB_ERR) request.chosen = static_cast<int>(index);
  // OK with nothing selected leaves the dialog open. Cancel may still store a selection in chosen,
  // but ShowLanguageDialog then returns -1.
  if (index != LB_ERR || button == IDCANCEL) EndDialog(dialog, button);
}

}  // namespace

int ShowLanguageDialog(LanguageRequest& request) {
  if (!request.languages) return -1;
  const INT_PTR result = DialogBoxParamA(g_engine.host.engineInstance, MAKEINTRESOURCEA(IDD_LANGUAGE),
                                         g_engine.host.mainWindow, LanguageDlg, reinterpret_cast<LPARAM>(&request));
  if (result != IDOK) return -1;
  return request.chosen;
}

extern "C" INT_PTR CALLBACK LanguageDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the request, hence the check under WM_COMMAND.
  auto* request = reinterpret_cast<LanguageRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      request = reinterpret_cast<LanguageRequest*>(lParam);
      // Tested before the languages, because an extraction request leaves that pointer null.
      if (request && request->extractList) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return InitExtractList(dialog, *request->extractList);
      }
      if (!request || !request->languages) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      return InitLanguageDialog(dialog, *request);
    case WM_COMMAND: {
      if (!request) return FALSE;
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      // Double-clicking in either list counts as OK.
      const bool doubleClick = (id == IDC_LANG_LIST || id == IDC_LANG_MULTI_LIST) && code == LBN_DBLCLK;
      // Other notifications, such as a selection change, are left unhandled.
      if (!doubleClick && id != IDOK && id != IDCANCEL) return FALSE;
      const int button = doubleClick ? IDOK : id;
      if (request->extractList)
        AnswerExtractList(dialog, *request->extractList, button);
      else
        Answer(dialog, *request, button);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace vask::engine
