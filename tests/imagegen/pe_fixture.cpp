/*
 * Builds PE images in memory, byte by byte, with a single resource section. BuildPe lays out the
 * section first, because the headers must state its padded size, then writes the headers and
 * appends it. Manifest supplies bytes to use as the resource. The certificate functions work on a
 * finished image and rely on the fixed header position that BuildPe uses, so they suit only images
 * of that layout.
 */
#include "pe_fixture.h"

#include "vask/format/bytes.h"

namespace vask::fixture {

namespace {
// The section is loaded at RVA 0x1000 but lies at file offset 0x200, right after the padded
// headers. The PE header starts at 0x40, just past the four-byte pointer at 0x3C.
constexpr std::uint32_t kSectionRva = 0x1000;
constexpr std::uint32_t kRawOffset = 0x200;
constexpr std::size_t kPeOffset = 0x40;
}  // namespace

std::vector<std::uint8_t> BuildPe(const PeFixture& shape) {
  format::ByteWriter r;
  auto dir = [&](std::uint16_t ids) {
    r.u32(0); r.u32(0); r.u16(0); r.u16(0); r.u16(0); r.u16(ids);
  };
  // Each directory level is a 16-byte header and one 8-byte entry, 0x18 in all. The 16-byte data
  // entry at 0x48 therefore puts the resource at 0x58.
  const std::uint32_t nameDir = 0x18, langDir = 0x30, dataEntry = 0x48, data = 0x58;
  // The high bit marks an offset that leads to another directory; the language entry lacks it
  // because it leads to the data entry.
  dir(1); r.u32(shape.resourceType); r.u32(0x80000000u | nameDir);
  dir(1); r.u32(shape.resourceName); r.u32(0x80000000u | langDir);
  dir(1); r.u32(0x409); r.u32(dataEntry);
  // Unlike the offsets above, this is an RVA, 0x1058, not a distance from the section's start.
  r.u32(kSectionRva + data); r.u32(static_cast<std::uint32_t>(shape.resource.size())); r.u32(0); r.u32(0);
  r.append(shape.resource);
  while (r.size() % 0x200) r.u8(0);

  format::ByteWriter w;
  w.u16(0x5A4D);
  while (w.size() < 0x3C) w.u8(0);
  w.u32(kPeOffset);
  w.u32(0x00004550);
  // The fixed part plus 16 directories of 8 bytes: 112 + 128 = 240 for PE32+, 96 + 128 = 224 for
  // PE32.
  const std::uint16_t optSize = shape.pe32Plus ? 240 : 224;
  w.u16(shape.pe32Plus ? 0x8664 : 0x14C); w.u16(1); w.u32(0); w.u32(0); w.u32(0); w.u16(optSize); w.u16(0x102);
  const std::size_t opt = w.size();
  w.u16(shape.pe32Plus ? 0x20B : 0x10B);
  const std::size_t countAt = opt + (shape.pe32Plus ? 108 : 92);
  while (w.size() < countAt) w.u8(0);
  w.u32(16);
  for (int i = 0; i < 16; ++i) {
    w.u32(i == 2 ? kSectionRva : 0);
    w.u32(i == 2 ? static_cast<std::uint32_t>(r.size()) : 0);
  }
  w.bytes(".rsrc\0\0\0", 8);
  w.u32(static_cast<std::uint32_t>(r.size())); w.u32(kSectionRva);
  w.u32(static_cast<std::uint32_t>(r.size())); w.u32(kRawOffset);
  w.u32(0); w.u32(0); w.u16(0); w.u16(0); w.u32(0x40000040);
  while (w.size() < kRawOffset) w.u8(0);
  w.append(r.buffer());
  return w.buffer();
}

// `after` must close the element itself, as its default does with "/>".
std::vector<std::uint8_t> Manifest(std::string_view level, std::string_view after) {
  std::string text = "<?xml version=\"1.0\"?>\n<assembly><trustInfo><security><requestedPrivileges>\n"
                     "<requestedExecutionLevel level=\"";
  text += level;
  text += '"';
  text += after;
  text += "\n</requestedPrivileges></security></trustInfo></assembly>\n";
  return {text.begin(), text.end()};
}

std::size_t CertificateDirectoryOffset(const std::vector<std::uint8_t>& file) {
  const bool pe32Plus = file.size() > kPeOffset + 25 && file[kPeOffset + 24] == 0x0B && file[kPeOffset + 25] == 0x02;
  // The optional header starts 24 bytes after the PE signature. Directory 4 is thus at 64 + 24 +
  // 96 + 32 = 216 for PE32 and at 232 for PE32+.
  return kPeOffset + 24 + (pe32Plus ? 112 : 96) + 4 * 8;
}

void AppendCertificateTable(std::vector<std::uint8_t>& file, std::uint32_t tableSize) {
  while (file.size() % 8) file.push_back(0);
  // This directory holds a file offset, not an RVA, so the padded file size is the value to
  // record.
  const auto offset = static_cast<std::uint32_t>(file.size());
  format::ByteWriter t;
  t.u32(tableSize); t.u16(0x0200); t.u16(0x0002);  // dwLength, WIN_CERT_REVISION_2_0, PKCS_SIGNED_DATA
  while (t.size() < tableSize) t.u8(0x30);
  file.insert(file.end(), t.buffer().begin(), t.buffer().end());
  const std::size_t at = CertificateDirectoryOffset(file);
  format::StoreLE(file.data() + at, offset, 4);
  format::StoreLE(file.data() + at + 4, tableSize, 4);
}

}  // namespace vask::fixture
