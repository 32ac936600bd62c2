// The layouts declared for the stored records that have no full reader yet (the data package's
// identifier, the dialog set's index, the stored picture): their views hand out only what lies
// inside the bytes.
#include <gtest/gtest.h>

#include <vector>

#include "vask/format/bytes.h"
#include "vask/format/data_package.h"
#include "vask/format/dialog_set.h"
#include "vask/format/stored_picture.h"

namespace vask::format {
namespace {

TEST(DataPackage, IdentifierFromTheFirstFourBytes) {
  const std::vector<std::uint8_t> package = {0x56, 0x53, 0x4B, 0x5A, 0x00, 0x01};  // then the items
  EXPECT_EQ(ReadPackageId(package), 0x5A4B5356u);
  EXPECT_EQ(ReadPackageId(std::span(package).first(4)), 0x5A4B5356u);
  EXPECT_FALSE(ReadPackageId(std::span(package).first(3)).has_value());
  EXPECT_FALSE(ReadPackageId({}).has_value());
}

TEST(DialogSet, EntriesOnlyInsideTheSet) {
  namespace ds = dialog_set;
  // Two dialogs: 0 has a 4-byte template at 16, 1 an empty one at 20; the set is 24 bytes.
  ByteWriter w;
  w.u32(16), w.u32(20), w.u32(20), w.u32(20);
  w.u32(0x11223344), w.u32(0);
  std::vector<std::uint8_t> set = w.buffer();
  const auto first = ds::ViewDialogEntry(set, 0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->dialogTemplate.size(), 4u);
  EXPECT_EQ(LoadLE(first->dialogTemplate.data(), 4), 0x11223344u);
  EXPECT_EQ(first->extraOffset, 20u);
  const auto second = ds::ViewDialogEntry(set, 1);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->dialogTemplate.empty());

  struct Case {
    const char* what;
    std::uint32_t n, templateOffset, extraOffset;
  };
  const Case refused[] = {
      {"the entry past the set", 3, 0, 0},
      {"an entry number whose offset passes 4 GiB", 0x40000000, 0, 0},
      {"a template ending before it starts", 0, 20, 16},
      {"the extra past the set", 0, 16, 25},
      {"an offset near 4 GiB", 0, 0xFFFFFFF0, 0xFFFFFFFF},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bad = set;
    if (c.n == 0) {
      ds::kTemplateOffset.set(bad.data(), c.templateOffset);
      ds::kExtraOffset.set(bad.data(), c.extraOffset);
    }
    EXPECT_FALSE(ds::ViewDialogEntry(bad, c.n).has_value());
  }
}

TEST(StoredPicture, HeaderAndPartsInsideThePicture) {
  namespace sp = stored_picture;
  // A 2 x 3 picture with 4 colours: the bits follow the info header and the colour table.
  const std::uint32_t bitsOffset = sp::kInfoHeaderSize + 4 * sp::kColourEntrySize;
  std::vector<std::uint8_t> picture(sp::kBitmapStart + bitsOffset + 8, 0);
  sp::kWidth.set(picture.data(), 2);
  sp::kHeight.set(picture.data(), 3);
  sp::kBitsOffset.set(picture.data(), bitsOffset);
  sp::kColourCount.set(picture.data(), 4);
  sp::kInfoBitCount.set(picture.data(), 8);
  const auto v = sp::ViewStoredPicture(picture);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->width, 2);
  EXPECT_EQ(v->height, 3);
  EXPECT_EQ(v->colourCount, 4);
  EXPECT_EQ(v->bitmap.size(), bitsOffset + 8);
  EXPECT_EQ(v->bits.size(), 8u);
  EXPECT_EQ(sp::kInfoBitCount.get(v->bitmap.data() - sp::kBitmapStart), sp::kPaletteBitCount);

  sp::kColourCount.set(picture.data(), 0xFFFF);  // signed: -1
  EXPECT_EQ(sp::ViewStoredPicture(picture)->colourCount, -1);
  // Bits that would begin past the end, and a picture shorter than its headers.
  sp::kBitsOffset.set(picture.data(), bitsOffset + 9);
  EXPECT_FALSE(sp::ViewStoredPicture(picture).has_value());
  sp::kBitsOffset.set(picture.data(), 0xFFFFFFFF);
  EXPECT_FALSE(sp::ViewStoredPicture(picture).has_value());
  EXPECT_FALSE(sp::ViewStoredPicture(std::span(picture).first(sp::kHeaderSize - 1)).has_value());
}

}  // namespace
}  // namespace vask::format
