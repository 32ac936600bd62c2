// Keeping the screen alive between instructions and during long operations.
#pragma once

namespace vask::engine {

// Dispatches waiting messages. With `timed`, first starts the main window's wait timer for
// `milliseconds` and dispatches until the host's window has seen it (timerWait back at 0). An
// untimed wait inside a timed one keeps dispatching until that one ends.
void TimedWait(unsigned milliseconds, bool timed);

}  // namespace vask::engine

// Exported: refreshes the screen; with `wait` nonzero and display pacing on, pauses 500 ms.
extern "C" int __stdcall UpdateScreen(int wait);
