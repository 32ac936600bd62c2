// The palette of an 8-bit picture, for the billboards and the pictures of custom dialogs.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace vask::engine {

// For a checked 8-bit StoredPicture only: makes a logical palette of its colour table (256
// entries when its header's colours-used count is 0), selects it into dc as a foreground palette,
// deletes the palette *slot held and keeps the new one there, and realizes it. Other pictures
// leave dc and the slot as they are.
void RealizePicturePalette(const std::uint8_t* picture, std::size_t size, HDC dc, HPALETTE* slot);

// Shutdown: the engine's shared slots, the dialogs' palette and the screen's (UiState).
void ReleasePicturePalettes();

}  // namespace vask::engine
