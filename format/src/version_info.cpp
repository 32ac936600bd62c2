// A bounds-checked walk: DOS header -> PE headers -> resource data directory -> the section that
// holds it -> RT_VERSION / first name / first language -> VS_VERSIONINFO -> VS_FIXEDFILEINFO.
#include "vask/format/version_info.h"

#include <algorithm>
#include <string_view>

namespace vask::format {
namespace {

// Reads within one span; every out-of-range read sets `bad` and yields 0.
struct View {
  std::span<const std::uint8_t> d;
  bool bad = false;

  std::uint32_t get(std::uint64_t off, unsigned width) {
    if (off > d.size() || width > d.size() - off) { bad = true; return 0; }
    std::uint32_t v = 0;
    for (unsigned i = 0; i < width; ++i) v |= std::uint32_t(d[off + i]) << (8 * i);
    return v;
  }
  std::uint16_t u16(std::uint64_t off) { return static_cast<std::uint16_t>(get(off, 2)); }
  std::uint32_t u32(std::uint64_t off) { return get(off, 4); }
};

constexpr std::uint32_t kSubdirectory = 0x80000000u;

// The first entry of a resource directory at `dir` (relative to the resource section), or the
// entry whose numeric id is `id` when `id` is given. Returns the entry's OffsetToData, or 0.
std::uint32_t FindEntry(View& rsrc, std::uint32_t dir, std::optional<std::uint32_t> id) {
  const std::uint32_t named = rsrc.u16(std::uint64_t(dir) + 12);
  const std::uint32_t ids = rsrc.u16(std::uint64_t(dir) + 14);
  if (rsrc.bad) return 0;
  for (std::uint32_t i = 0; i < named + ids; ++i) {
    const std::uint64_t e = std::uint64_t(dir) + 16 + 8ull * i;
    const std::uint32_t name = rsrc.u32(e);
    const std::uint32_t data = rsrc.u32(e + 4);
    if (rsrc.bad) return 0;
    if (!id || (!(name & kSubdirectory) && name == *id)) return data;
  }
  return 0;
}

// The file bytes from `rva` to the end of the raw data of the section that holds it; empty when
// no section holds it in the file.
std::span<const std::uint8_t> MapRva(View& v, std::uint64_t table, std::uint32_t sections,
                                     std::uint32_t rva) {
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::uint64_t s = table + 40ull * i;
    const std::uint32_t va = v.u32(s + 12);
    const std::uint32_t rawSize = v.u32(s + 16);
    const std::uint32_t rawPtr = v.u32(s + 20);
    if (v.bad) return {};
    if (rva < va || rva - va >= rawSize) continue;
    if (rawPtr > v.d.size()) return {};
    const std::uint64_t avail = std::min<std::uint64_t>(rawSize, v.d.size() - rawPtr);
    const std::uint64_t skip = rva - va;
    if (skip >= avail) return {};
    return v.d.subspan(rawPtr + skip, avail - skip);
  }
  return {};
}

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
  View v{file};
  if (v.u16(0) != 0x5A4D) return std::nullopt;  // "MZ"
  const std::uint64_t pe = v.u32(0x3C);
  if (v.bad || v.u32(pe) != 0x00004550) return std::nullopt;  // "PE\0\0"
  const std::uint32_t sections = v.u16(pe + 6);
  const std::uint32_t optionalSize = v.u16(pe + 20);
  const std::uint64_t opt = pe + 24;
  const std::uint32_t magic = v.u16(opt);
  std::uint64_t countAt = 0;
  if (magic == 0x10B) countAt = 92;        // PE32
  else if (magic == 0x20B) countAt = 108;  // PE32+
  else return std::nullopt;
  const std::uint32_t directories = v.u32(opt + countAt);
  if (v.bad || directories < 3 || countAt + 4 + 3 * 8 > optionalSize) return std::nullopt;
  const std::uint32_t rsrcRva = v.u32(opt + countAt + 4 + 2 * 8);
  if (v.bad || rsrcRva == 0) return std::nullopt;

  // Resource offsets count from the resource directory; the data entry holds an RVA again.
  const std::uint64_t table = opt + optionalSize;
  const std::span<const std::uint8_t> rsrcBytes = MapRva(v, table, sections, rsrcRva);
  if (v.bad || rsrcBytes.empty()) return std::nullopt;

  View rsrc{rsrcBytes};
  std::uint32_t entry = FindEntry(rsrc, 0, kResourceTypeVersion);
  if (!(entry & kSubdirectory)) return std::nullopt;
  entry = FindEntry(rsrc, entry & ~kSubdirectory, std::nullopt);  // first name
  if (!(entry & kSubdirectory)) return std::nullopt;
  entry = FindEntry(rsrc, entry & ~kSubdirectory, std::nullopt);  // first language
  if (entry == 0 || (entry & kSubdirectory)) return std::nullopt;
  const std::uint32_t dataRva = rsrc.u32(entry);
  const std::uint32_t dataSize = rsrc.u32(std::uint64_t(entry) + 4);
  if (rsrc.bad) return std::nullopt;

  const std::span<const std::uint8_t> data = MapRva(v, table, sections, dataRva);
  if (v.bad || dataSize > data.size()) return std::nullopt;
  return ParseVersionResource(data.first(dataSize));
}

}  // namespace vask::format
