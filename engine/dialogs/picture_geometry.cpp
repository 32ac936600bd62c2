/*
 * Converts dialog units to pixels in 64-bit arithmetic and narrows to int only when a result is
 * stored. PlacePicture works out a drawn size and a centring offset for the background or the
 * control case, then snaps the size and adds the offset to the corner; PlaceMetafile converts
 * directly. Nothing is kept between calls.
 */
#include "dialogs/picture_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vask::engine {
namespace {

// Pixel numbers are worked out in 64 bits (positions up to 65535 units times the base units) and
// handed to GDI as int.
int Pixels(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The snap to the picture's own size.
std::int64_t Snap(std::int64_t drawn, std::int64_t own) {
  // For own = 200 the tolerance is 6, so 195 becomes 200 and 193 stays; for own = 50 the floor of
  // 3 applies.
  const std::int64_t tolerance = std::max<std::int64_t>(3, own * 3 / 100);
  return std::llabs(drawn - own) <= tolerance ? own : drawn;
}

}  // namespace

PicturePlacement PlacePicture(BaseUnits units, const PictureRequest& r) {
  const std::int64_t bx = units.x, by = units.y, w = r.width, h = r.height;
  const std::int64_t left = bx * r.x / 4, top = by * r.y / 8;
  std::int64_t dw, dh, offX = 0, offY = 0;
  PicturePlacement out;
  if (r.background) {
    dw = w, dh = h;
    if (r.fit) {
      // With bx = 10 and w = 160 the area is 200 wide, so offX = 20 and the frame ends at left +
      // 200.
      offX = (bx * w / 8 - w) / 2;
      offY = (by * h / 16 - h) / 2;
    }
    out.frame = {Pixels(left), Pixels(top), Pixels(2 * offX + left + w), Pixels(2 * offY + top + h)};
    out.fillFrame = offX != 0 || offY != 0;
  } else {
    dw = bx * w / 4, dh = by * h / 8;
    if (r.fit) {
      // The offset needs the control's full size, so it is taken before dw is replaced: bx = 10
      // and w = 40 give dw = 100, offX = 10, then dw = 80.
      offX = (dw - 2 * w) / 2, dw = 2 * w;
      offY = (dh - 2 * h) / 2, dh = 2 * h;
    }
  }
  dw = Snap(dw, r.pictureWidth);
  dh = Snap(dh, r.pictureHeight);
  out.x = Pixels(left + offX), out.y = Pixels(top + offY);
  out.width = Pixels(dw), out.height = Pixels(dh);
  return out;
}

MetafileViewport PlaceMetafile(BaseUnits units, int x, int y) {
  const std::int64_t bx = units.x, by = units.y;
  return {Pixels(bx * 50 / 8), Pixels(by * 50 / 16), Pixels(x * bx / 4), Pixels(y * by / 8)};
}

}  // namespace vask::engine
