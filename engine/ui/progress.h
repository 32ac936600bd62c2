// The progress display: the engine's progress dialog (template 1538) or, when the installer
// carries one, the progress module, which is told the same things.
#pragma once

#include <windows.h>

#include "ui/progress_math.h"

namespace vask::engine {

// Creates the progress dialog (modeless, owned by the main window), places it by the script's
// position code, shows it and disables the main window. Nothing when one is open already.
void OpenProgressWindow();

// The progress dialog made again with `text` in its text line before it shows (the disk prompt
// puts the display back as it was); otherwise as OpenProgressWindow.
void ReopenProgressWindow(const char* text);

// Marks the display active and shows `text` (null: leaves the dialog's text as it is) in the
// dialog, or reports the progress to the progress module.
void SetProgressText(const char* text);

// Has the bar repainted at the next paint (only the bar, without erasing).
void RefreshProgress();

// Ends the display: tells the progress module, or destroys the dialog and enables the main window;
// then refreshes the screen.
void CloseProgress();

// Shutdown: destroys the dialog if it is open and enables the main window, nothing else.
void DestroyProgressWindow();

// How far the installation has come; sets progressPercent.
Progress ComputeProgress();

}  // namespace vask::engine

// Dialog procedure of template 1538.
extern "C" INT_PTR CALLBACK CopyDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
