// State of the engine's dialogs and screen: display pacing, the wizard frame, the progress
// display, the shared light font, the texts of the language and path dialogs and the browser bitmaps
// (the 3-D controls are in ModuleState, LastErrorText in ErrorState).
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/dialog_set_state.h"
#include "core/host_state.h"

namespace vask::engine {

struct UiState {
  // UpdateScreen's timed pauses; off for hosts on drives A: and B: and for scripts whose header
  // does not allow them.
  bool displayPacing = true;
  // When the per-instruction tail last repainted and dispatched messages (GetTickCount).
  bool tailRefreshed = false;
  DWORD lastTailRefresh = 0;
  bool lightFontMode = false;
  HFONT lightFont = nullptr;

  // The wizard frame (class "NPVQWizard"): the top-level window that wizard pages are shown in.
  HWND wizardFrame = nullptr;
  bool frameNeedsLayout = false;  // the first page shown in the frame sizes, places and shows it

  // The progress dialog (template 1538) and what it shows.
  HWND progressWindow = nullptr;
  bool progressActive = false;  // from the first progress text until the display is closed
  RECT barRect{};               // the bar, one pixel inside control 3830, in client coordinates
  std::uint8_t progressPercent = 0;
  // bytesDone when the current file began, and its expanded size (0: no file's own progress).
  std::uint32_t currentFileStart = 0;
  std::uint32_t currentFileSize = 0;

  char pathDialogTitle[64] = {};
  char pathDialogPrompt[512] = {};
  char pathDialogLabel[kPathBuffer] = {};
  char pathDialogText[kPathBuffer] = {};  // also the path dialog's answer
  // The directory and drive browser's 16 x 16 bitmaps, loaded at start-up from the engine's resources.
  HBITMAP browserBitmaps[8] = {};
  int browserItemHeight = 0;  // of every owner-drawn item, measured once per run (0: not yet)
  // Custom dialog sets (dialogs/custom_dialog.h).
  DialogSetState dialogs;
  // Palette slots of 8-bit pictures (ui/picture_palette.h), each holding the palette last made
  // for its context: the custom dialogs' paint contexts, and the screen's (the host's paint
  // context for billboards, the wizard page's off-screen one). Deleted at shutdown.
  HPALETTE dialogPalette = nullptr;
  HPALETTE screenPalette = nullptr;

  // Sounds and video: WINMM (loaded from the system directory at the first sound), whether a sound
  // was started and not stopped since, and MSVFW32 (at the first video); both kept until shutdown.
  HMODULE soundLibrary = nullptr;
  bool soundPlaying = false;
  HMODULE videoLibrary = nullptr;

  // The busy dialog (template 103) and the long operation it stays up for, filled by its caller.
  char busyText[kPathBuffer] = {};     // the text shown; empty: no dialog
  std::uint8_t busyOperation = 0;      // BusyOperation: drive search, path-list search, registration
  char searchName[kPathBuffer] = {};   // the file searched for
  std::uint8_t searchOptions = 0;      // drive search: 0x02 network drives only, 0x04 fixed and network
  char busyResult[kPathBuffer] = {};   // the path found; empty when nothing was found
  int busyTemplate = 0;                // 0: template 103; tests name a missing one to make it fail
  bool busyOperationRan = false;       // the operation ran inside the dialog
};

}  // namespace vask::engine
