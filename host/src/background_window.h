// The host's background window (HostParams::mainWindow): covers the display area, ends the engine's
// timed waits, lets the engine paint billboards over it, and ends the engine's last message loop.
#pragma once

#include <windows.h>

#include "vask/format/host_calls.h"
#include "vask/format/host_params.h"

namespace vask::host {

// Creates the window over (0, 0, width, height); shown unless `hidden`. Null on failure.
HWND CreateBackgroundWindow(HINSTANCE instance, format::HostParams* params,
                            format::DisplayGraphicsFn displayGraphics, int width, int height, bool hidden);

// Destroys the window if the engine left it alive (start-up failure), without posting WM_QUIT.
void DiscardBackgroundWindow(HWND window);

}  // namespace vask::host
