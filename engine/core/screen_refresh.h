// Keeping the screen alive from any folder: the engine's exported screen refresh. Long operations
// below the dialogs (the copy routine) call it; the screen refresh (ui/update_screen.cpp) defines it.
#pragma once

// Exported: refreshes the progress display and dispatches waiting messages; with `wait` nonzero
// and display pacing on, pauses 500 ms. The result means nothing.
extern "C" int __stdcall UpdateScreen(int wait);
