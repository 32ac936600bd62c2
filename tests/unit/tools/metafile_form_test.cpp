#include "metafile_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vask::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, static_cast<int>(v & 0xFFFF));
  Put16(b, static_cast<int>(v >> 16));
}
void Record(Bytes& b, int function, std::vector<int> params) {
  Put32(b, static_cast<std::uint32_t>(3 + params.size()));
  Put16(b, function);
  for (int p : params) Put16(b, p);
}

// A metafile drawing one rectangle over (left, top)-(right, bottom) in its own units, with records
// of its own mapping that the stored form must leave out; `placeable` puts the bounding box and
// units per inch in front.
Bytes Metafile(bool placeable, int left, int top, int right, int bottom, int inch, bool withEnd = true) {
  Bytes b;
  if (placeable) {
    Put32(b, 0x9AC6CDD7);
    Put16(b, 0);
    for (int v : {left, top, right, bottom, inch}) Put16(b, v);
    Put32(b, 0);
    Put16(b, 0);
  }
  Bytes records;
  Record(records, 0x0103, {8});                                  // SETMAPMODE anisotropic
  Record(records, 0x020C, {bottom - top, right - left});         // SETWINDOWEXT
  Record(records, 0x020B, {top, left});                          // SETWINDOWORG
  Record(records, 0x041B, {bottom, right, top, left});           // RECTANGLE
  if (withEnd) Record(records, 0x0000, {});
  Put16(b, 1);
  Put16(b, 9);
  Put16(b, 0x300);
  Put32(b, static_cast<std::uint32_t>((18 + records.size()) / 2));
  Put16(b, 0);
  Put32(b, 7);
  Put16(b, 0);
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

int Get16(const Bytes& b, std::size_t at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); }

// Plays the stored form as the engine does (viewport extent 50 x 50 for an unscaled billboard)
// and returns the rectangle's device corners; fails on a record the form must not hold.
std::vector<int> PlayRectangle(const Bytes& stored) {
  int orgX = 0, orgY = 0, extX = 1, extY = 1;
  std::vector<int> out;
  std::size_t pos = 18;
  const std::size_t end = stored.size() - 4;
  EXPECT_EQ(static_cast<std::size_t>(Get16(stored, 6) | Get16(stored, 8) << 16) * 2, end);  // mtSize
  while (pos + 6 <= end) {
    const std::size_t bytes = static_cast<std::size_t>(Get16(stored, pos)) * 2;
    const int function = Get16(stored, pos + 4) & 0xFFFF;
    EXPECT_NE(function, 0x0103) << "the file's own mapping mode was kept";
    if (function == 0x020B) orgY = Get16(stored, pos + 6), orgX = Get16(stored, pos + 8);
    if (function == 0x020C) extY = Get16(stored, pos + 6), extX = Get16(stored, pos + 8);
    if (function == 0x041B) {
      const int b = Get16(stored, pos + 6), r = Get16(stored, pos + 8), t = Get16(stored, pos + 10),
                l = Get16(stored, pos + 12);
      // Rounded to the nearest device unit, as the system's mapping does.
      const auto map = [](int v, int org, int ext) { return ((v - org) * 50 * 2 + ext) / (2 * ext); };
      out = {map(l, orgX, extX), map(t, orgY, extY), map(r, orgX, extX), map(b, orgY, extY)};
    }
    if (function == 0) break;
    pos += bytes;
  }
  return out;
}

TEST(MetafileForm, PlaceableFileFillsItsSizeUnderTheFixedViewport) {
  std::string error;
  const Bytes stored = MetafileToStoredForm(Metafile(true, 100, 200, 1100, 700, 1000), std::nullopt, &error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(Get16(stored, stored.size() - 4), 96);  // 1000 units at 1000 per inch on 96 dpi
  EXPECT_EQ(Get16(stored, stored.size() - 2), 48);
  EXPECT_EQ(PlayRectangle(stored), (std::vector<int>{0, 0, 96, 48}));
  EXPECT_TRUE(LooksLikeMetafile(Metafile(true, 0, 0, 10, 10, 96)));
}

TEST(MetafileForm, PlainFileTakesItsWindowAndTheGivenSize) {
  std::string error;
  const Bytes stored = MetafileToStoredForm(Metafile(false, 0, 0, 400, 200, 0), PictureSize{200, 100}, &error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(PlayRectangle(stored), (std::vector<int>{0, 0, 200, 100}));
  EXPECT_TRUE(LooksLikeMetafile(Metafile(false, 0, 0, 1, 1, 0)));
  EXPECT_FALSE(LooksLikeMetafile(Bytes{'B', 'M', 0, 0}));
}

TEST(MetafileForm, Refusals) {
  Bytes cut = Metafile(true, 0, 0, 100, 100, 96);
  cut.resize(cut.size() - 7);  // the end record and the rectangle's last byte
  const struct {
    const char* what;
    Bytes file;
    std::optional<PictureSize> size;
    const char* says;
  } cases[] = {
      {"plain without a size", Metafile(false, 0, 0, 10, 10, 0), std::nullopt, "give size="},
      {"no end record", Metafile(true, 0, 0, 100, 100, 96, false), std::nullopt, "no end record"},
      {"record past the end", cut, std::nullopt, "runs past the end"},
      {"empty bounding box", Metafile(true, 5, 5, 5, 50, 96), std::nullopt, "empty bounding box"},
      {"not a metafile", Bytes(30, 0), std::nullopt, "not a Windows metafile"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_TRUE(MetafileToStoredForm(c.file, c.size, &error).empty()) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

// A picture control's metafile fills the control under the viewport of 25 dialog units either
// way, and the printer's way back gives a file that compiles to the same bits.
TEST(MetafileForm, ControlFormFillsItsControlAndComesBack) {
  const struct {
    const char* what;
    bool placeable;
    int right, bottom;  // the logical area from 0,0
    int width, height;  // the control
    int extentW, extentH;
  } cases[] = {
      {"placeable, even", true, 1000, 500, 40, 20, 625, 625},
      {"placeable, rounded", true, 1000, 500, 30, 20, 833, 625},
      {"plain, pixels", false, 80, 60, 40, 30, 50, 50},
      {"small control", false, 7, 9, 3, 11, 58, 20},
      {"upside down", false, 400, -200, 50, 25, 200, -200},
  };
  for (const auto& c : cases) {
    std::string error;
    const Bytes bits = MetafileForControl(Metafile(c.placeable, 0, 0, c.right, c.bottom, 1000), c.width, c.height, &error);
    ASSERT_TRUE(error.empty()) << c.what << ": " << error;
    EXPECT_EQ(Get16(bits, 28 + 8), c.extentW) << c.what;
    EXPECT_EQ(Get16(bits, 28 + 6), c.extentH) << c.what;
    EXPECT_EQ(static_cast<std::size_t>(Get16(bits, 6) | Get16(bits, 8) << 16) * 2, bits.size()) << c.what;  // mtSize
    // The area's far corner lands on the control's within half a unit of the rounded extent.
    EXPECT_NEAR(static_cast<double>(c.right) * 25 / c.extentW, c.width, 25.0 / std::abs(c.extentW)) << c.what;
    const auto area = ControlMetafileArea(bits, c.width, c.height);
    ASSERT_TRUE(area) << c.what;
    EXPECT_EQ(MetafileForControl(MetafileFileOfControl(bits, area->first, area->second), c.width, c.height, &error), bits)
        << c.what;
  }
  std::string error;
  EXPECT_TRUE(MetafileForControl(Metafile(false, 0, 0, 10, 10, 0), 0, 10, &error).empty());
  EXPECT_NE(error.find("give the control's size"), std::string::npos) << error;
  EXPECT_TRUE(MetafileForControl(Metafile(true, 0, 0, 30000, 10, 1000), 10, 10, &error).empty());
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  // Bits that do not open with a window origin and extent have no way back.
  EXPECT_FALSE(ControlMetafileArea(Metafile(false, 0, 0, 10, 10, 0), 10, 10));
}

}  // namespace
}  // namespace vask::tools
