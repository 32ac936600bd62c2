// Where a custom dialog's pictures go in pixels: the rectangle a stored picture is stretched to
// (fit, the snap to its own size), the wizard picture's frame, and the viewport a metafile picture
// is played under. Positions and control sizes are in dialog units, which follow the system's
// dialog base units (a horizontal unit is bx / 4 pixels, a vertical one by / 8). Every division
// rounds toward zero. Portable; dialogs/dialog_pictures.cpp paints with it.
#pragma once

#include <cstdint>

namespace vask::engine {

struct BaseUnits {
  int x = 8;   // bx, the low word of GetDialogBaseUnits
  int y = 16;  // by, the high word
};

struct PictureRequest {
  int x = 0, y = 0;  // dialog units
  // A control: its size in dialog units. The wizard picture (background): its own size in pixels.
  int width = 0, height = 0;
  int pictureWidth = 0, pictureHeight = 0;  // the bitmap's own pixels
  bool fit = false;
  bool background = false;
};

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PicturePlacement {
  int x = 0, y = 0, width = 0, height = 0;  // the destination of the stretch
  // Background only: the frame's rectangle (its right and bottom edges are drawn on those
  // coordinates), filled with the fill colour when fit moved the picture off its corner.
  PixelRect frame;
  bool fillFrame = false;
};

// A control's picture keeps, with fit, the size it has at base units of 8 by 16 (two pixels a
// unit), centred in the control; the wizard picture with fit is centred in its size read as half
// dialog units. A width or height within 3 per cent of the picture's own (at least 3 pixels) is
// drawn at the picture's own, so that near sizes stay crisp.
PicturePlacement PlacePicture(BaseUnits units, const PictureRequest& request);

// The viewport a control's metafile is played under: its extent (50 pixels at base units of 8 by
// 16, 25 dialog units either way; the metafile's window extent says how many of its logical units
// that is) and its origin, the control's place.
struct MetafileViewport {
  int extentX = 0, extentY = 0;
  int originX = 0, originY = 0;
  friend bool operator==(const MetafileViewport&, const MetafileViewport&) = default;
};
MetafileViewport PlaceMetafile(BaseUnits units, int x, int y);

}  // namespace vask::engine
