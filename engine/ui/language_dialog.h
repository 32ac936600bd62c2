// The language dialog (dialog 107): choosing the installation's language while the script header
// is read.
#pragma once

#include <windows.h>

namespace vask::engine {

// Shows the dialog over the main window. The program counter must stand at the header's language
// pairs (name, code) and is left after them. Returns IDOK when a language was chosen (LANG and
// SelectedLanguage set), IDCANCEL when the user cancelled or the dialog could not be shown.
int ShowLanguageDialog();

// Dialog procedure of dialog 107; exported under its plain name by engine.def.
INT_PTR CALLBACK LanguageDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vask::engine
