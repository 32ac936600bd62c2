// A little-endian reader over one span for parsers that check once at the end: every read outside
// the span sets `bad` and yields 0, so a parse can run its whole course and be refused afterwards.
#pragma once

#include <cstdint>
#include <span>

namespace vask::format {

struct StickyReader {
  std::span<const std::uint8_t> d;
  bool bad = false;

  std::uint32_t get(std::uint64_t off, unsigned width) {
    if (off > d.size() || width > d.size() - off) {
      bad = true;
      return 0;
    }
    std::uint32_t v = 0;
    for (unsigned i = 0; i < width; ++i) v |= std::uint32_t(d[off + i]) << (8 * i);
    return v;
  }
  std::uint16_t u16(std::uint64_t off) { return static_cast<std::uint16_t>(get(off, 2)); }
  std::uint32_t u32(std::uint64_t off) { return get(off, 4); }
};

}  // namespace vask::format
