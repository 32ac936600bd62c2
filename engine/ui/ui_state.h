// State of the engine's dialogs and screen: the shared light font, the texts of the language and
// path dialogs, the browser bitmaps, and LastErrorText (the 3-D controls are in ModuleState).
#pragma once

#include <windows.h>

#include "lifecycle/host_state.h"

namespace vask::engine {

struct UiState {
  bool displayPacing = true;  // UpdateScreen's timed pauses; off for hosts on drives A: and B:
  // When the per-instruction tail last repainted and dispatched messages (GetTickCount).
  bool tailRefreshed = false;
  DWORD lastTailRefresh = 0;
  bool lightFontMode = false;
  HFONT lightFont = nullptr;
  // The text of the last reported error, or why the run stopped (ui/errors.h).
  char lastErrorText[kPathBuffer] = {};
  char pathDialogTitle[64] = {};
  char pathDialogPrompt[512] = {};
  char pathDialogLabel[kPathBuffer] = {};
  char pathDialogText[kPathBuffer] = {};  // also the path dialog's answer
  // The directory and drive browser's 16 x 16 bitmaps, loaded at start-up from the engine's resources.
  HBITMAP browserBitmaps[8] = {};
};

}  // namespace vask::engine
