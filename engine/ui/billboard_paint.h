// The painter behind DisplayGraphics: the billboards of the shown run over the host's background,
// each transition played once.
#pragma once

#include <windows.h>

namespace vask::engine {

// Paints the shown billboards that meet dc's clip box (only those added without erasing while
// PaintNewOnly is set) and clears PaintNewOnly.
void PaintBillboards(HDC dc);
// Shutdown: the palette of the blend context (the screen's slot is shared with the dialogs'
// pictures: ReleasePicturePalettes; HostParams::palette is shutdown's own).
void ReleaseBillboardPalettes();

}  // namespace vask::engine
