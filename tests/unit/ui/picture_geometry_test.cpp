// Where custom dialog pictures are drawn at base units 8x16, 9x16 (Wine's) and 10x20.
#include <gtest/gtest.h>

#include "dialogs/picture_geometry.h"

namespace vask::engine {
namespace {

struct ControlCase {
  const char* name;
  BaseUnits units;
  int x, y, w, h;  // the control, in dialog units
  int pw, ph;      // the bitmap
  bool fit;
  int drawX, drawY, drawW, drawH;
};

TEST(PictureGeometry, ControlPictures) {
  const ControlCase cases[] = {
      // A 40 x 30 control at 10,20 with an 80 x 60 bitmap.
      {"8x16 unscaled", {8, 16}, 10, 20, 40, 30, 80, 60, false, 20, 40, 80, 60},
      {"8x16 fit changes nothing", {8, 16}, 10, 20, 40, 30, 80, 60, true, 20, 40, 80, 60},
      {"9x16 stretched wide", {9, 16}, 10, 20, 40, 30, 80, 60, false, 22, 40, 90, 60},
      {"9x16 fit centred across", {9, 16}, 10, 20, 40, 30, 80, 60, true, 27, 40, 80, 60},
      {"10x20 stretched", {10, 20}, 10, 20, 40, 30, 80, 60, false, 25, 50, 100, 75},
      {"10x20 fit centred", {10, 20}, 10, 20, 40, 30, 80, 60, true, 35, 57, 80, 60},
      // The snap: within 3 per cent (6 pixels of 200) the bitmap keeps its own width.
      {"204 of 200 snaps", {9, 16}, 0, 0, 91, 50, 200, 100, false, 0, 0, 200, 100},
      {"207 of 200 stretches", {9, 16}, 0, 0, 92, 50, 200, 100, false, 0, 0, 207, 100},
      {"102 of 100 high snaps", {8, 16}, 0, 0, 100, 51, 200, 100, false, 0, 0, 200, 100},
      // Small pictures snap within 3 pixels.
      {"3 pixels off snaps", {8, 16}, 0, 0, 10, 10, 17, 17, false, 0, 0, 17, 17},
      {"4 pixels off stretches", {8, 16}, 0, 0, 10, 10, 16, 16, false, 0, 0, 20, 20},
      // fit at 9x16 draws 2 pixels a unit, and 82 of 80 snaps back to 80.
      {"fit then snap", {9, 16}, 0, 0, 41, 30, 80, 60, true, 5, 0, 80, 60},
  };
  for (const auto& c : cases) {
    const PicturePlacement p = PlacePicture(c.units, {c.x, c.y, c.w, c.h, c.pw, c.ph, c.fit, false});
    EXPECT_EQ(p.x, c.drawX) << c.name;
    EXPECT_EQ(p.y, c.drawY) << c.name;
    EXPECT_EQ(p.width, c.drawW) << c.name;
    EXPECT_EQ(p.height, c.drawH) << c.name;
    EXPECT_FALSE(p.fillFrame) << c.name;
  }
}

struct WizardCase {
  const char* name;
  BaseUnits units;
  int x, y;    // dialog units
  bool fit;
  int drawX, drawY;
  PixelRect frame;
  bool fill;
};

TEST(PictureGeometry, TheWizardPictureWithItsFrame) {
  // A 100 x 80 picture drawn at its own size; fit centres it in 50 x 40 dialog units.
  const WizardCase cases[] = {
      {"8x16 fit fills nothing", {8, 16}, 0, 0, true, 0, 0, {0, 0, 100, 80}, false},
      {"9x16 fit", {9, 16}, 4, 8, true, 15, 16, {9, 16, 121, 96}, true},
      {"10x20 fit", {10, 20}, 0, 0, true, 12, 10, {0, 0, 124, 100}, true},
      {"10x20 without fit", {10, 20}, 4, 8, false, 10, 20, {10, 20, 110, 100}, false},
      {"left of the page rounds toward zero", {9, 16}, -3, -1, false, -6, -2, {-6, -2, 94, 78}, false},
  };
  for (const auto& c : cases) {
    const PicturePlacement p = PlacePicture(c.units, {c.x, c.y, 100, 80, 100, 80, c.fit, true});
    EXPECT_EQ(p.x, c.drawX) << c.name;
    EXPECT_EQ(p.y, c.drawY) << c.name;
    EXPECT_EQ(p.width, 100) << c.name;
    EXPECT_EQ(p.height, 80) << c.name;
    EXPECT_EQ(p.frame, c.frame) << c.name;
    EXPECT_EQ(p.fillFrame, c.fill) << c.name;
  }
}

TEST(PictureGeometry, MetafileViewports) {
  EXPECT_EQ(PlaceMetafile({8, 16}, 10, 20), (MetafileViewport{50, 50, 20, 40}));
  EXPECT_EQ(PlaceMetafile({9, 16}, 10, 20), (MetafileViewport{56, 50, 22, 40}));
  EXPECT_EQ(PlaceMetafile({10, 20}, 10, 20), (MetafileViewport{62, 62, 25, 50}));
  // The largest place a control has stays in range.
  EXPECT_EQ(PlaceMetafile({10, 20}, 65535, 65535).originX, 163837);
}

}  // namespace
}  // namespace vask::engine
