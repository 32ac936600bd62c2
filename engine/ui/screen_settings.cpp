#include "ui/screen_settings.h"

#include <windows.h>

#include "core/engine.h"

namespace vask::engine {

void StopDisplayPacing() { g_engine.ui.displayPacing = false; }

void UseLightFont(bool light) { g_engine.ui.lightFontMode = light; }

// Bitmaps 2 to 6 (drive types) and 10 to 12 (folder kinds) of the engine's own resources.
void LoadBrowserBitmaps() {
  static constexpr int kIds[8] = {2, 3, 4, 5, 6, 10, 11, 12};
  for (int i = 0; i < 8; ++i)
    g_engine.ui.browserBitmaps[i] = LoadBitmapA(g_engine.host.engineInstance, MAKEINTRESOURCEA(kIds[i]));
}

void FreeBrowserBitmaps() {
  for (HBITMAP& bitmap : g_engine.ui.browserBitmaps) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
  }
}

}  // namespace vask::engine
