// The extraction list: dialog 107's second use, in which the user picks the files to extract
// (list 1005, several at once) instead of a language. LanguageDlg runs both uses.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vask::engine {

struct ExtractListRequest {
  const char* title = "";
  const char* prompt = "";
  const std::vector<std::string>* lines = nullptr;  // one per entry, tabs between the columns
  std::vector<int> selected;                        // the selected lines, in list order, when it ended
};

// Shows the list over the main window. Returns IDOK or IDCANCEL (a double click is OK), or -1
// when the dialog could not be shown.
int ShowExtractListDialog(ExtractListRequest& request);

// LanguageDlg's handling in this use: WM_INITDIALOG, and OK, Cancel or a double click.
BOOL InitExtractList(HWND dialog, ExtractListRequest& request);
void AnswerExtractList(HWND dialog, ExtractListRequest& request, int button);

}  // namespace vask::engine
