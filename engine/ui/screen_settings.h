// What start-up and the script's header decide for the screen: display pacing, the light font
// and the directory browser's bitmaps.
#pragma once

namespace vask::engine {

// UpdateScreen's timed pauses off for the run (a host on drive A: or B:, or a header without them).
void StopDisplayPacing();
// Dialogs use the shared light font.
void UseLightFont(bool light);

// Bitmaps 2 to 6 (drive types) and 10 to 12 (folder kinds) of the engine's own resources.
void LoadBrowserBitmaps();
// Deletes the browser bitmaps (shutdown step 19; also on an early return).
void FreeBrowserBitmaps();

}  // namespace vask::engine
