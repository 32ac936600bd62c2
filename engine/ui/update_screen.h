// Keeping the screen alive between instructions and during long operations, and painting over
// the host's background.
#pragma once

#include <windows.h>

#include "core/screen_refresh.h"

namespace vask::engine {

// Dispatches waiting messages. With `timed`, first starts the main window's wait timer for
// `milliseconds` and dispatches until the host's window has seen it (timerWait back at 0). An
// untimed wait inside a timed one keeps dispatching until that one ends.
void TimedWait(unsigned milliseconds, bool timed);

// The screen part of the per-instruction tail: repaints the main window and refreshes the screen,
// at most once per refresh interval.
void RefreshBetweenInstructions();

}  // namespace vask::engine

// Exported: UpdateScreen, declared in core/screen_refresh.h for the folders below this one.

// Exported: the host calls it from its window's painting, after its own background, with the
// paint device context. `window` is not used. The result means nothing.
extern "C" int __stdcall DisplayGraphics(HWND window, HDC dc);
