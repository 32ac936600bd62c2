// The path dialog (template 1539): one directory to confirm or type. Its texts are the UI state's
// pathDialogTitle, pathDialogPrompt, pathDialogLabel and pathDialogText, which the caller fills;
// pathDialogText holds the answer afterwards.
#pragma once

#include <windows.h>

namespace vask::engine {

// Shows the dialog modally over the main window: 1 (OK with a path) or 2 (Cancel, the user having
// confirmed leaving the installation).
int ShowPathDialog();

extern "C" INT_PTR CALLBACK PathNameDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vask::engine
