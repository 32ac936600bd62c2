// Keeping the screen alive between instructions and during long operations, and painting over
// the host's background.
#pragma once

#include <windows.h>

namespace vask::engine {

// Dispatches waiting messages. With `timed`, first starts the main window's wait timer for
// `milliseconds` and dispatches until the host's window has seen it (timerWait back at 0). An
// untimed wait inside a timed one keeps dispatching until that one ends.
void TimedWait(unsigned milliseconds, bool timed);

}  // namespace vask::engine

// Exported: refreshes the progress display and dispatches waiting messages; with `wait` nonzero
// and display pacing on, pauses 500 ms. The result means nothing.
extern "C" int __stdcall UpdateScreen(int wait);

// Exported: the host calls it from its window's painting, after its own background, with the
// paint device context. `window` is not used. The result means nothing.
extern "C" int __stdcall DisplayGraphics(HWND window, HDC dc);
