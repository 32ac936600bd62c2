// Window helpers that every engine dialog shares: placing it on the screen, the common preparation
// on WM_INITDIALOG (3-D controls, the light font, the one-sixth widening) and the message pump.
#pragma once

#include <windows.h>

namespace vask::engine {

// mode 0 centres on the host's screen area; 1 uses the script's position code when the script asks
// for positioned dialogs; 2 always uses the position code. Moves without resizing or repainting.
void PositionDialog(HWND dialog, int mode);

// Called on WM_INITDIALOG by the progress, path, language, custom and search dialogs.
void PrepareDialog(HWND dialog);

// Gives the dialog 3-D controls when the 3-D controls library was found at start-up.
void Subclass3d(HWND dialog);

// Dispatches every waiting message of the thread and returns when the queue is empty; never waits.
// A WM_QUIT it meets is posted again so that the engine's last message loop still sees it.
void PumpMessages();

// Releases the shared light font of LightFontMode (end of a level-0 dialog, shutdown).
void DeleteLightFont();

}  // namespace vask::engine
