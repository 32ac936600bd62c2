/*
 * Builds small PE images in memory and checks what the version reader gets out of them.
 * VersionBlock makes the version data, BuildPe wraps it in a resource section and headers, and
 * PeShape selects one deviation at a time from an image that reads correctly. Well-formed images
 * must give the expected version; malformed or shortened ones must give an empty result. The block
 * parser is also called directly, without a PE image around it, to cover the 16-bit form.
 */
#include "vask/format/version_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vask/format/bytes.h"

namespace vask::format {
namespace {

// A minimal PE image: DOS header, PE headers, one ".rsrc" section holding a three-level resource
// directory (type, name, language) that leads to a VS_VERSIONINFO block.
struct PeShape {
  bool pe32Plus = false;
  std::uint32_t resourceType = kResourceTypeVersion;
  bool namedEntryFirst = false;  // a named type entry before the numeric ones
  std::uint32_t signature = kFixedFileInfoSignature;
  std::uint32_t dataRvaDelta = 0;  // added to the data entry's RVA
  bool resourceDirectory = true;
};

// The two differ so that an RVA cannot pass for a file offset. The version block at RVA 0x1060
// lies at 0x1060 - 0x1000 + 0x200 = 0x260 in the file.
constexpr std::uint32_t kSectionRva = 0x1000;
constexpr std::uint32_t kRawOffset = 0x200;

std::vector<std::uint8_t> VersionBlock(std::uint32_t signature) {
  ByteWriter v;
  v.u16(0);  // wLength, patched below
  // wValueLength: 13 values of 4 bytes.
  v.u16(52);
  v.u16(0);
  // The key is UTF-16. Six header bytes and 16 characters with the NUL make 38, which the padding
  // raises to 40 so that the value starts on a 4-byte boundary.
  for (char c : std::string("VS_VERSION_INFO")) v.u16(static_cast<std::uint8_t>(c));
  v.u16(0);
  while (v.size() % 4) v.u8(0);
  const std::uint32_t fixed[13] = {signature, 0x00010000, 0x00050002, 0x00030004, 0x00050002, 0x00030004,
                                   0x3F,      0,          0x00040004, 0x2,        0x7,        0, 0};
  for (std::uint32_t x : fixed) v.u32(x);
  // The length is known only now: 40 + 52 = 92 bytes.
  v.patch(0, static_cast<std::uint32_t>(v.size()), 2);
  return v.buffer();
}

// The resource section is built first because its size goes into both the data directory and the
// section header, which precede it in the file.
std::vector<std::uint8_t> BuildPe(const PeShape& shape) {
  // Resource section contents, offsets relative to its start.
  ByteWriter r;
  // Writes a 16-byte directory header ending in the counts of named and numeric entries. The
  // 8-byte entries must follow at once, named ones first.
  auto dir = [&](std::uint16_t named, std::uint16_t ids) {
    r.u32(0); r.u32(0); r.u16(0); r.u16(0); r.u16(named); r.u16(ids);
  };
  // Each part starts where the one before can end: 16 bytes plus two entries give 0x20, 16 plus
  // one entry give 0x38 and then 0x50, and the 16-byte data entry ends at 0x60. The padding loops
  // below fill up to these offsets, so a larger part would shift everything after it.
  const std::uint32_t typeDir = 0, nameDir = 0x20, langDir = 0x38, dataEntry = 0x50, block = 0x60;
  dir(shape.namedEntryFirst ? 1 : 0, 1);
  // The high bit marks the first word as the offset of a name and the second as the offset of a
  // subdirectory. The reader has to pass over this entry to reach the numeric type.
  if (shape.namedEntryFirst) { r.u32(0x80000000u | 0x70); r.u32(0x80000000u | nameDir); }  // a named type
  r.u32(shape.resourceType); r.u32(0x80000000u | nameDir);
  while (r.size() < nameDir) r.u8(0);
  dir(0, 1); r.u32(1); r.u32(0x80000000u | langDir);
  while (r.size() < langDir) r.u8(0);
  // The high bit is clear here, so the offset leads to a data entry and the descent ends.
  dir(0, 1); r.u32(0x409); r.u32(dataEntry);
  while (r.size() < dataEntry) r.u8(0);
  const auto vb = VersionBlock(shape.signature);
  // A data entry holds an RVA, while the directory offsets above count from the start of the
  // section.
  r.u32(kSectionRva + block + shape.dataRvaDelta); r.u32(static_cast<std::uint32_t>(vb.size())); r.u32(0); r.u32(0);
  while (r.size() < block) r.u8(0);
  r.append(vb);
  (void)typeDir;

  ByteWriter w;
  w.u16(0x5A4D);
  while (w.size() < 0x3C) w.u8(0);
  w.u32(0x40);
  w.u32(0x00004550);
  const std::uint16_t optSize = shape.pe32Plus ? 240 : 224;
  w.u16(shape.pe32Plus ? 0x8664 : 0x14C); w.u16(1); w.u32(0); w.u32(0); w.u32(0); w.u16(optSize); w.u16(0x102);
  const std::size_t opt = w.size();
  w.u16(shape.pe32Plus ? 0x20B : 0x10B);
  // The count of data directories sits at 92 in PE32 and at 108 in PE32+. With the count and 16
  // entries of 8 bytes this gives 224 and 240, the sizes declared above.
  const std::size_t countAt = opt + (shape.pe32Plus ? 108 : 92);
  while (w.size() < countAt) w.u8(0);
  w.u32(16);
  // Entry 2 is the resource directory.
  for (int i = 0; i < 16; ++i) {
    const bool rsrc = i == 2 && shape.resourceDirectory;
    w.u32(rsrc ? kSectionRva : 0);
    w.u32(rsrc ? static_cast<std::uint32_t>(r.size()) : 0);
  }
  EXPECT_EQ(w.size(), opt + optSize);
  w.bytes(".rsrc\0\0\0", 8);
  // Virtual and raw size are equal and end exactly with the version block. Moving the data by 8
  // bytes is therefore enough to make it run past the section.
  w.u32(static_cast<std::uint32_t>(r.size())); w.u32(kSectionRva);
  w.u32(static_cast<std::uint32_t>(r.size())); w.u32(kRawOffset);
  w.u32(0); w.u32(0); w.u16(0); w.u16(0); w.u32(0x40000040);
  while (w.size() < kRawOffset) w.u8(0);
  w.append(r.buffer());
  return w.buffer();
}

const FixedVersion kExpected{0x00050002, 0x00030004, 0x00040004, 0x2, 0x7};

TEST(VersionInfo, ReadsTheFixedPart) {
  const struct {
    const char* what;
    PeShape shape;
  } cases[] = {
      {"PE32", {}},
      {"PE32+", {.pe32Plus = true}},
      {"named entry before RT_VERSION", {.namedEntryFirst = true}},
  };
  for (const auto& c : cases) {
    const auto pe = BuildPe(c.shape);
    const auto v = ReadFixedVersion(pe);
    ASSERT_TRUE(v.has_value()) << c.what;
    EXPECT_EQ(*v, kExpected) << c.what;
  }
}

TEST(VersionInfo, AbsentOrMalformedGivesNothing) {
  const struct {
    const char* what;
    PeShape shape;
  } cases[] = {
      {"no version resource", {.resourceType = 3}},
      {"no resource directory", {.resourceDirectory = false}},
      {"wrong signature", {.signature = 0x12345678}},
      {"data outside the section", {.dataRvaDelta = 0x10000}},
      {"data running past the section", {.dataRvaDelta = 8}},
  };
  for (const auto& c : cases) EXPECT_FALSE(ReadFixedVersion(BuildPe(c.shape)).has_value()) << c.what;
  EXPECT_FALSE(ReadFixedVersion({}).has_value());
  const std::vector<std::uint8_t> mz = {'M', 'Z'};
  EXPECT_FALSE(ReadFixedVersion(mz).has_value());
}

// The first loop demands an empty result. The second discards it, because a changed byte may lie
// in padding or in a value that is returned; only a crash or a memory checker can make that loop
// fail.
TEST(VersionInfo, EveryTruncationAndCorruptionIsSafe) {
  const auto pe = BuildPe({});
  // The version block ends the file, so every shorter prefix lacks part of it.
  for (std::size_t n = 0; n < pe.size(); ++n)
    EXPECT_FALSE(ReadFixedVersion(std::span(pe.data(), n)).has_value()) << n;
  // Any single corrupted byte either still reads or gives nothing; it never reads out of bounds.
  for (std::size_t i = 0; i < pe.size(); ++i)
    for (std::uint8_t b : {std::uint8_t(0x00), std::uint8_t(0x7F), std::uint8_t(0xFF)}) {
      auto bad = pe;
      bad[i] = b;
      (void)ReadFixedVersion(bad);
    }
}

TEST(VersionInfo, ParsesBothBlockForms) {
  const auto wide = VersionBlock(kFixedFileInfoSignature);
  EXPECT_EQ(ParseVersionResource(wide), kExpected);

  // The 16-bit form: an ANSI key at 4, the value at 20.
  ByteWriter narrow;
  narrow.u16(0); narrow.u16(52);
  // Two header words take 4 bytes, since this form has no type word. The 15 characters and their
  // NUL take 16, so the value starts at 20 without padding.
  narrow.bytes("VS_VERSION_INFO", 16);
  // The product version is zero here and the file version is not, so a parser that mixed them up
  // would fail.
  const std::uint32_t fixed[13] = {kFixedFileInfoSignature, 0, 0x00030000, 0x0000000A, 0, 0, 0, 0, 1, 2, 0, 0, 0};
  for (std::uint32_t x : fixed) narrow.u32(x);
  narrow.patch(0, static_cast<std::uint32_t>(narrow.size()), 2);
  EXPECT_EQ(ParseVersionResource(narrow.buffer()), (FixedVersion{0x00030000, 0x0000000A, 1, 2, 0}));

  auto shortValue = wide;
  shortValue[2] = 10;  // wValueLength too small for the fixed part
  EXPECT_FALSE(ParseVersionResource(shortValue).has_value());
  // One byte less than wLength states, so the block must be refused even though its header is
  // intact.
  EXPECT_FALSE(ParseVersionResource(std::span(wide.data(), wide.size() - 1)).has_value());
}

}  // namespace
}  // namespace vask::format
