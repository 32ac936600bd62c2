// The version resource (found by the PE walker of pe_image.cpp) -> VS_VERSIONINFO ->
// VS_FIXEDFILEINFO, every read bounds-checked.
#include "vask/format/version_info.h"

#include "vask/format/pe_image.h"

#include <algorithm>
#include <string_view>

#include "sticky_reader.h"

namespace vask::format {
namespace {

using View = StickyReader;

}  // namespace

std::optional<FixedVersion> ParseVersionResource(std::span<const std::uint8_t> block) {
  View v{block};
  const std::uint32_t length = v.u16(0);
  const std::uint32_t valueLength = v.u16(2);
  if (v.bad || valueLength < 52) return std::nullopt;
  v.d = block.first(std::min<std::size_t>(length, block.size()));
  // 32-bit form: wType at 4 and a UTF-16 key at 6; the value starts at the next 4-byte boundary.
  static constexpr std::string_view kKey = "VS_VERSION_INFO";
  std::uint64_t value = 0;
  bool wide = true;
  for (std::size_t i = 0; i <= kKey.size(); ++i) {
    const std::uint32_t c = v.u16(6 + 2 * i);
    if (v.bad || c != (i < kKey.size() ? std::uint8_t(kKey[i]) : 0u)) { wide = false; break; }
  }
  if (wide) {
    value = (6 + 2 * (kKey.size() + 1) + 3) & ~std::uint64_t(3);
  } else {
    // 16-bit form: an ANSI key at 4.
    v.bad = false;
    for (std::size_t i = 0; i <= kKey.size(); ++i) {
      const std::uint32_t c = v.get(4 + i, 1);
      if (v.bad || c != (i < kKey.size() ? std::uint8_t(kKey[i]) : 0u)) return std::nullopt;
    }
    value = (4 + kKey.size() + 1 + 3) & ~std::uint64_t(3);
  }
  if (value + 52 > v.d.size() || v.u32(value) != kFixedFileInfoSignature) return std::nullopt;
  FixedVersion f;
  f.versionHigh = v.u32(value + 8);
  f.versionLow = v.u32(value + 12);
  f.os = v.u32(value + 32);
  f.type = v.u32(value + 36);
  f.subtype = v.u32(value + 40);
  if (v.bad) return std::nullopt;
  return f;
}

std::optional<FixedVersion> ReadFixedVersion(std::span<const std::uint8_t> file) {
  const std::optional<ResourcePlace> place = FindResourceData(file, kResourceTypeVersion);
  if (!place) return std::nullopt;
  return ParseVersionResource(file.subspan(place->offset, place->size));
}

}  // namespace vask::format
