// The language dialog (dialog 107): choosing the installation's language while the script header
// is read.
#pragma once

#include <windows.h>

#include <vector>

#include "vask/format/script_header.h"

namespace vask::engine {

struct ExtractListRequest;

struct LanguageRequest {
  const char* title = "";
  const char* prompt = "";
  const char* systemCode = "";  // the system's language code; a language with this code is preselected
  const std::vector<vask::format::LanguageChoice>* languages = nullptr;
  bool acceptMatch = true;  // a preselected language ends the dialog at once
  int chosen = -1;          // the list's selection when the dialog ended
  ExtractListRequest* extractList = nullptr;  // set: the dialog's other use, the extraction list
};

// Shows the dialog over the main window. Returns the chosen language's index, or -1 when the user
// cancelled or the dialog could not be shown.
int ShowLanguageDialog(LanguageRequest& request);

// Dialog procedure of dialog 107; lParam of WM_INITDIALOG is the LanguageRequest.
extern "C" INT_PTR CALLBACK LanguageDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vask::engine
