// State of the running custom dialog set: the loaded set, the wizard switch, and one entry per
// nesting level (the page's window, the dialog as read, the fonts made for it, its browsers). Owned by dialogs/;
// the set is freed at shutdown.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/host_state.h"
#include "vask/format/dialog_set.h"

namespace vask::engine {

// A directory browser of a page: its expanded default directory, which refills its folder list
// after every change of folder, and the page window it was placed on (its path field is moved
// once per window, however often the page's controls are filled again).
struct BrowserDefault {
  HWND window = nullptr;
  std::uint8_t firstId = 0;
  char text[kPathBuffer] = {};
};

struct DialogLevel {
  HWND window = nullptr;
  const vask::format::dialog_set::Dialog* dialog = nullptr;  // alive while the page is shown
  std::vector<HFONT> fonts;                                   // the DialogExtra's fonts, in order
  std::vector<BrowserDefault> browsers;
};

// The wizard's picture: a stored picture that the wizard function reads from the archive and the
// first page of every set paints behind its controls while the wizard runs (checked before each
// paint; dialogs/dialog_pictures.h).
struct WizardPicture {
  HGLOBAL memory = nullptr;  // the expanded picture; nullptr: none loaded
  std::uint32_t size = 0;
  std::uint32_t flags = 0;  // bit 0: fit; bit 1: a 3-D frame
  std::int16_t x = 0;       // placement in dialog units
  std::int16_t y = 0;
  std::int32_t fillColour = 0;
};

struct DialogSetState {
  // The expanded set (a fixed global block) and the archive position it was read from: a later
  // Custom Dialog instruction naming the same position shows it again without reading.
  HGLOBAL memory = nullptr;
  std::uint8_t* set = nullptr;
  std::uint32_t size = 0;
  std::uint32_t position = 0;

  bool wizardMode = false;  // pages are shown in the wizard frame (set by the wizard function)
  WizardPicture wizardPicture;
  int nestingLevel = 0;     // 0: the page the set shows; each nested page above it adds one
  DialogLevel levels[vask::format::dialog_set::kNestingLevels];
  int modelessResult = -1;  // the level-0 page in the frame: its result, -1 while it runs
  char dialogTitle[kPathBuffer] = {};  // of the dialog being created, not expanded
  bool initialising = false;           // while a page fills its controls
  // Why the last dialog could not be shown (for the error's detail).
  char failure[kPathBuffer] = {};
};

}  // namespace vask::engine
