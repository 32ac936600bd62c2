#include "metafile_form.h"

#include <algorithm>
#include <cstdlib>

#include "vask/format/bytes.h"
#include "vask/format/stored_picture.h"

namespace vask::tools {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderSize = 18;  // METAHEADER
constexpr std::uint16_t kHeaderWords = 9;
constexpr std::uint16_t kSetMapMode = 0x0103, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C,
                        kSetViewportOrg = 0x020D, kSetViewportExt = 0x020E, kOffsetWindowOrg = 0x020F,
                        kOffsetViewportOrg = 0x0211, kScaleWindowExt = 0x0410, kScaleViewportExt = 0x0412;
constexpr int kViewportUnits = 50;  // the engine's fixed viewport extent for the stored size
constexpr int kScreenDpi = 96;

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::int16_t I16(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::int16_t>(U16(b, at)); }
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return U16(b, at) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

bool Dropped(std::uint16_t function) {
  switch (function) {
    case kSetMapMode: case kSetWindowOrg: case kSetWindowExt: case kSetViewportOrg: case kSetViewportExt:
    case kOffsetWindowOrg: case kOffsetViewportOrg: case kScaleWindowExt: case kScaleViewportExt:
      return true;
    default:
      return false;
  }
}

std::vector<std::uint8_t> Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return {};
}

bool PlainHeaderAt(const std::vector<std::uint8_t>& f, std::size_t at) {
  if (f.size() < at + kHeaderSize) return false;
  const std::uint16_t type = U16(f, at);
  return (type == 1 || type == 2) && U16(f, at + 2) == kHeaderWords;
}

// The window extent that maps `logical` units onto `pixels` under the fixed viewport.
std::int16_t WindowExtent(int logical, int pixels) {
  const long long v = (static_cast<long long>(logical) * kViewportUnits * 2 + (logical < 0 ? -pixels : pixels)) /
                      (2LL * pixels);
  const long long magnitude = std::clamp<long long>(std::llabs(v), 1, 0x7FFF);
  return static_cast<std::int16_t>(logical < 0 ? -magnitude : magnitude);
}

}  // namespace

bool LooksLikeMetafile(const std::vector<std::uint8_t>& file) {
  if (file.size() >= 4 && U32(file, 0) == kPlaceableKey) return true;
  return PlainHeaderAt(file, 0);
}

std::vector<std::uint8_t> MetafileToStoredForm(const std::vector<std::uint8_t>& file,
                                               std::optional<PictureSize> size, std::string* error) {
  std::size_t at = 0;
  int originX = 0, originY = 0, logicalW = 0, logicalH = 0;
  bool haveLogical = false;
  PictureSize pixels{};
  if (file.size() >= 4 && U32(file, 0) == kPlaceableKey) {
    if (file.size() < kPlaceableSize) return Fail(error, "placeable metafile header is cut short");
    const int left = I16(file, 6), top = I16(file, 8), right = I16(file, 10), bottom = I16(file, 12);
    const int inch = U16(file, 14);
    originX = left, originY = top, logicalW = right - left, logicalH = bottom - top;
    haveLogical = logicalW != 0 && logicalH != 0;
    if (!haveLogical) return Fail(error, "placeable metafile has an empty bounding box");
    if (inch == 0 && !size) return Fail(error, "placeable metafile gives 0 units per inch (give size=)");
    if (inch != 0) {
      const auto px = [&](int units) { return (std::abs(units) * kScreenDpi + inch / 2) / inch; };
      pixels = PictureSize{static_cast<std::uint16_t>(std::clamp(px(logicalW), 0, 0xFFFF)),
                           static_cast<std::uint16_t>(std::clamp(px(logicalH), 0, 0xFFFF))};
    }
    at = kPlaceableSize;
  }
  if (!PlainHeaderAt(file, at)) return Fail(error, "not a Windows metafile (no metafile header)");
  // The records: kept ones, and the plain file's own window for its logical area.
  std::vector<std::pair<std::size_t, std::size_t>> kept;  // offset, bytes
  std::size_t pos = at + kHeaderSize;
  bool ended = false;
  bool haveOrigin = false;
  while (pos + 6 <= file.size()) {
    const std::uint64_t bytes = std::uint64_t(U32(file, pos)) * 2;
    const std::uint16_t function = U16(file, pos + 4);
    if (bytes < 6 || pos + bytes > file.size())
      return Fail(error, "metafile record at byte " + std::to_string(pos) + " runs past the end of the file");
    if (function == 0) {
      ended = true;
      break;
    }
    if (function == kSetWindowExt && bytes >= 10 && !haveLogical) {
      logicalH = I16(file, pos + 6), logicalW = I16(file, pos + 8);
      haveLogical = logicalW != 0 && logicalH != 0;
    }
    if (function == kSetWindowOrg && bytes >= 10 && !haveOrigin && at == 0) {
      originY = I16(file, pos + 6), originX = I16(file, pos + 8);
      haveOrigin = true;
    }
    if (!Dropped(function)) kept.emplace_back(pos, static_cast<std::size_t>(bytes));
    pos += static_cast<std::size_t>(bytes);
  }
  if (!ended) return Fail(error, "metafile has no end record");
  if (size) pixels = *size;
  if (pixels.width == 0 || pixels.height == 0)
    return Fail(error, at == 0 ? "a plain metafile gives no size: give size=WIDTH,HEIGHT"
                               : "metafile size is 0 pixels (give size=)");
  if (!haveLogical) logicalW = pixels.width, logicalH = pixels.height;
  format::ByteWriter w;
  std::uint32_t maxRecord = 5;
  for (const auto& k : kept) maxRecord = std::max<std::uint32_t>(maxRecord, static_cast<std::uint32_t>(k.second / 2));
  std::size_t body = 0;
  for (const auto& k : kept) body += k.second;
  const std::size_t total = kHeaderSize + 10 + 10 + body + 6;
  w.u16(1);  // in memory
  w.u16(kHeaderWords);
  w.u16(U16(file, at + 4));  // version
  w.u32(static_cast<std::uint32_t>(total / 2));
  w.u16(U16(file, at + 10));  // objects
  w.u32(maxRecord);
  w.u16(0);
  w.u32(5);
  w.u16(kSetWindowOrg);
  w.u16(static_cast<std::uint16_t>(originY));
  w.u16(static_cast<std::uint16_t>(originX));
  w.u32(5);
  w.u16(kSetWindowExt);
  w.u16(static_cast<std::uint16_t>(WindowExtent(logicalH, pixels.height)));
  w.u16(static_cast<std::uint16_t>(WindowExtent(logicalW, pixels.width)));
  for (const auto& k : kept) w.bytes(file.data() + k.first, k.second);
  w.u32(3);
  w.u16(0);
  w.u16(pixels.width);
  w.u16(pixels.height);
  return std::move(w.buffer());
}

}  // namespace vask::tools
