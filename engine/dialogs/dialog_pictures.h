// The pictures of custom dialogs: picture controls painted on WM_PAINT, the wizard picture behind
// the frame's page on WM_ERASEBKGND, and the palette answers. The places come from
// dialogs/picture_geometry.h; the pictures were checked when the set (or the wizard's picture) was
// read, and a metafile's records are checked again before it is played.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "vask/format/dialog_set.h"

namespace vask::engine {

// Draws a checked StoredPicture. Control mode (no window): x, y, w, h in dialog units, drawn on
// dc. Background mode (a window): w and h are the picture's own size in pixels, and the window's
// client area is composed off-screen (the dialog's ground colour, the picture, its frame) and
// copied to dc in one go.
void DrawDialogPicture(HDC dc, std::span<const std::uint8_t> picture, int x, int y, int w, int h, bool fit, bool frame,
                       COLORREF fillColour, HWND window);

// WM_PAINT of a page: the picture controls of `dialog` (none: nothing to paint) in the selected
// language. Returns FALSE, as the dialog procedure answers.
BOOL PaintPictureControls(HWND page, const vask::format::dialog_set::Dialog* dialog);

// WM_ERASEBKGND of a page: the wizard picture when one is loaded, the wizard runs and the page is
// the frame's (`levelZero`). TRUE when it painted the background.
BOOL EraseWithWizardPicture(HWND page, HDC dc, bool levelZero);

// WM_QUERYNEWPALETTE and WM_PALETTECHANGED: realizes the dialogs' palette in the page's context
// and repaints the page when entries changed; returns their number (FALSE without a palette and
// for a change the page caused itself).
BOOL AnswerPalette(HWND page, UINT message, WPARAM wParam);

}  // namespace vask::engine
