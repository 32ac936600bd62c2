#include "ui/extract_list_dialog.h"

#include "core/engine.h"
#include "resources/resource_ids.h"
#include "ui/dialog_helpers.h"
#include "ui/language_dialog.h"

namespace vask::engine {
namespace {

// Name, date, time and size columns, in dialog units.
constexpr int kTabStops[3] = {64, 98, 140};
// The selection is read into the work buffer's room: 15,360 two-byte indices at most.
constexpr int kMostSelected = 15360;

}  // namespace

int ShowExtractListDialog(ExtractListRequest& request) {
  if (!request.lines) return -1;
  // This can live on the stack because DialogBoxParamA returns only after the dialog has ended.
  LanguageRequest use;
  use.extractList = &request;
  const INT_PTR result = DialogBoxParamA(g_engine.host.engineInstance, MAKEINTRESOURCEA(IDD_LANGUAGE),
                                         g_engine.host.mainWindow, LanguageDlg, reinterpret_cast<LPARAM>(&use));
  // DialogBoxParamA reports failure as 0 or -1; both become -1 here.
  return result == IDOK || result == IDCANCEL ? static_cast<int>(result) : -1;
}

BOOL InitExtractList(HWND dialog, ExtractListRequest& request) {
  PrepareDialog(dialog);
  SetWindowTextA(dialog, request.title);
  SetDlgItemTextA(dialog, IDC_LANG_PROMPT, request.prompt);
  HWND languages = GetDlgItem(dialog, IDC_LANG_LIST);
  ShowWindow(languages, SW_HIDE);
  EnableWindow(languages, FALSE);
  HWND list = GetDlgItem(dialog, IDC_LANG_MULTI_LIST);
  ShowWindow(list, SW_SHOW);
  EnableWindow(list, TRUE);
  SendMessageA(list, LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(kTabStops));
  // The selection comes back as list box positions, which match indices into these lines only as
  // long as the box keeps the order of insertion.
  for (const std::string& line : *request.lines)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  PositionDialog(dialog, 0);
  return TRUE;
}

void AnswerExtractList(HWND dialog, ExtractListRequest& request, int button) {
  HWND list = GetDlgItem(dialog, IDC_LANG_MULTI_LIST);
  // A box without multiple selection answers LB_ERR, which is negative and leaves the selection
  // empty.
  LRESULT count = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  request.selected.clear();
  if (count > 0) {
    if (count > kMostSelected) count = kMostSelected;
    request.selected.resize(static_cast<std::size_t>(count));
    // The vector must already have its full size, since the list box writes the indices straight
    // into its storage.
    const LRESULT got = SendMessageA(list, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                     reinterpret_cast<LPARAM>(request.selected.data()));
    // Keeps just the entries actually written; an error leaves none.
    request.selected.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  EndDialog(dialog, button);
}

}  // namespace vask::engine
