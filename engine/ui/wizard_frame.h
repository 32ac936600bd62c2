// The wizard frame: the engine's own top-level window (class "NPVQWizard"), in which the pages of
// a wizard replace each other instead of opening and closing separate dialogs.
#pragma once

#include <windows.h>

namespace vask::engine {

// Registers the frame's window class (start-up, before anything else; the result is not checked).
void RegisterWizardClass();

// Creates the hidden 1 x 1 frame owned by the main window, which it disables; the first page
// shown in it sizes, places and shows it (frameNeedsLayout).
void CreateWizardFrame();

// Destroys the frame if there is one; with `enableMain` the main window is enabled first.
void DestroyWizardFrame(bool enableMain);

}  // namespace vask::engine

// Window procedure of class "NPVQWizard".
extern "C" LRESULT CALLBACK WizardDlg(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
