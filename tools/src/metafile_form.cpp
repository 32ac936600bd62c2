/*
 * Rewrites a Windows metafile as a plain one that opens with a window origin and extent computed
 * here. ParseMetafile checks the file and collects the logical area and the records to keep,
 * WindowExtent scales the area, and WriteMetafile copies the kept records out of the same file
 * bytes. MetafileToStoredForm and MetafileForControl both run these steps, with different viewport
 * constants, and the first also appends the size. ControlMetafileArea and MetafileFileOfControl
 * undo the control case and rely on the fixed offsets at which WriteMetafile puts its two window
 * records.
 */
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
// A dialog's metafile is played under a viewport of 50 pixels at base units of 8 by 16: 25 dialog
// units either way, whatever the base units.
constexpr int kControlViewportUnits = 25;
constexpr int kScreenDpi = 96;

// Little-endian, with no bounds check: callers must have made sure that the bytes are there.
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::int16_t I16(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::int16_t>(U16(b, at)); }
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return U16(b, at) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

// Any of these records, if kept, could replace or shift the window that WriteMetafile sets up
// front, and the picture would no longer match its computed size.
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

// The window extent that maps `logical` units onto `units` device or dialog units under a
// viewport extent of `viewport` of them, to the nearest (halves away from zero), at least 1.
std::int16_t WindowExtent(int logical, int viewport, int units) {
  // Numerator and divisor are doubled so that adding `units` adds one half. With logical 1000,
  // viewport 50 and units 300 this is 100300 / 600 = 167, for an exact 166.67. `units` must not be
  // 0; the callers check that first.
  const long long v = (static_cast<long long>(logical) * viewport * 2 + (logical < 0 ? -units : units)) / (2LL * units);
  const long long magnitude = std::clamp<long long>(std::llabs(v), 1, 0x7FFF);
  // The sign comes from `logical`, not from `v`, which may have rounded to 0. A negative extent
  // keeps the axis flipped.
  return static_cast<std::int16_t>(logical < 0 ? -magnitude : magnitude);
}

// What the conversions read from a file: its records but the mapping ones, and its logical area.
struct ParsedMetafile {
  std::size_t at = 0;  // the METAHEADER (after a placeable header)
  // Offsets into the parsed file, not copies: WriteMetafile must be given the same bytes.
  std::vector<std::pair<std::size_t, std::size_t>> kept;  // offset, bytes
  int originX = 0, originY = 0, logicalW = 0, logicalH = 0;
  bool haveLogical = false;
  PictureSize pixels{};  // a placeable file's size on a 96-dpi screen (0: none)
  bool placeable() const { return at != 0; }
};

// False with the fault in `error`; `needPixels` asks for a placeable file's units per inch.
bool ParseMetafile(const std::vector<std::uint8_t>& file, bool needPixels, ParsedMetafile& m, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (file.size() >= 4 && U32(file, 0) == kPlaceableKey) {
    if (file.size() < kPlaceableSize) return fail("placeable metafile header is cut short");
    const int left = I16(file, 6), top = I16(file, 8), right = I16(file, 10), bottom = I16(file, 12);
    const int inch = U16(file, 14);
    // The differences may be negative when the box runs right to left or bottom to top; the sign
    // is kept for the window extent.
    m.originX = left, m.originY = top, m.logicalW = right - left, m.logicalH = bottom - top;
    m.haveLogical = m.logicalW != 0 && m.logicalH != 0;
    if (!m.haveLogical) return fail("placeable metafile has an empty bounding box");
    if (inch == 0 && needPixels) return fail("placeable metafile gives 0 units per inch (give size=)");
    if (inch != 0) {
      // Rounds to the nearest pixel: 1440 units at 1440 per inch give (138240 + 720) / 1440 = 96.
      // A very small box can come out as 0, which MetafileToStoredForm refuses.
      const auto px = [&](int units) { return (std::abs(units) * kScreenDpi + inch / 2) / inch; };
      m.pixels = PictureSize{static_cast<std::uint16_t>(std::clamp(px(m.logicalW), 0, 0xFFFF)),
                             static_cast<std::uint16_t>(std::clamp(px(m.logicalH), 0, 0xFFFF))};
    }
    m.at = kPlaceableSize;
  }
  if (!PlainHeaderAt(file, m.at)) return fail("not a Windows metafile (no metafile header)");
  // The records: kept ones, and the plain file's own window for its logical area.
  std::size_t pos = m.at + kHeaderSize;
  bool ended = false;
  bool haveOrigin = false;
  while (pos + 6 <= file.size()) {
    // Record sizes are counted in 16-bit words; 64 bits keep the doubling and the sum with `pos`
    // from wrapping.
    const std::uint64_t bytes = std::uint64_t(U32(file, pos)) * 2;
    const std::uint16_t function = U16(file, pos + 4);
    // A record is at least its 6-byte head (size and function). A size of 0 would otherwise keep
    // `pos` in place and the loop would not end.
    if (bytes < 6 || pos + bytes > file.size())
      return fail("metafile record at byte " + std::to_string(pos) + " runs past the end of the file");
    if (function == 0) {
      ended = true;
      break;
    }
    // Parameters are stored y first, then x. A placeable file's box is already in place and wins;
    // in a plain file the first extent with both sides nonzero counts, since one with a zero side
    // leaves `haveLogical` false for a later record to fill.
    if (function == kSetWindowExt && bytes >= 10 && !m.haveLogical) {
      m.logicalH = I16(file, pos + 6), m.logicalW = I16(file, pos + 8);
      m.haveLogical = m.logicalW != 0 && m.logicalH != 0;
    }
    if (function == kSetWindowOrg && bytes >= 10 && !haveOrigin && !m.placeable()) {
      m.originY = I16(file, pos + 6), m.originX = I16(file, pos + 8);
      haveOrigin = true;
    }
    // Comes after the two window cases, so a mapping record still gives its values before it is
    // left out.
    if (!Dropped(function)) m.kept.emplace_back(pos, static_cast<std::size_t>(bytes));
    pos += static_cast<std::size_t>(bytes);
  }
  // The loop also stops when fewer than 6 bytes remain, which is a file cut off between records.
  if (!ended) return fail("metafile has no end record");
  return true;
}

// The metafile's bits: a header, the window origin and extent, the kept records, the end record.
std::vector<std::uint8_t> WriteMetafile(const std::vector<std::uint8_t>& file, const ParsedMetafile& m, int extentW,
                                        int extentH) {
  format::ByteWriter w;
  // The two window records written below are 5 words each, so the largest record is never smaller
  // than that.
  std::uint32_t maxRecord = 5;
  for (const auto& k : m.kept) maxRecord = std::max<std::uint32_t>(maxRecord, static_cast<std::uint32_t>(k.second / 2));
  std::size_t body = 0;
  for (const auto& k : m.kept) body += k.second;
  // Header, origin, extent, kept records and end record in bytes; the header field takes words.
  // With nothing kept this is 44 bytes, written as 22.
  const std::size_t total = kHeaderSize + 10 + 10 + body + 6;
  w.u16(1);  // in memory
  w.u16(kHeaderWords);
  w.u16(U16(file, m.at + 4));  // version
  w.u32(static_cast<std::uint32_t>(total / 2));
  // The object count is taken over unchanged because the records that create and select objects
  // are kept in their order.
  w.u16(U16(file, m.at + 10));  // objects
  w.u32(maxRecord);
  w.u16(0);
  w.u32(5);
  w.u16(kSetWindowOrg);
  w.u16(static_cast<std::uint16_t>(m.originY));
  w.u16(static_cast<std::uint16_t>(m.originX));
  w.u32(5);
  w.u16(kSetWindowExt);
  w.u16(static_cast<std::uint16_t>(extentH));
  w.u16(static_cast<std::uint16_t>(extentW));
  for (const auto& k : m.kept) w.bytes(file.data() + k.first, k.second);
  w.u32(3);
  w.u16(0);
  return std::move(w.buffer());
}

}  // namespace

// The key alone is enough, even in a file too short for the rest of its header: ParseMetafile then
// reports the damage.
bool LooksLikeMetafile(const std::vector<std::uint8_t>& file) {
  if (file.size() >= 4 && U32(file, 0) == kPlaceableKey) return true;
  return PlainHeaderAt(file, 0);
}

std::vector<std::uint8_t> MetafileToStoredForm(const std::vector<std::uint8_t>& file,
                                               std::optional<PictureSize> size, std::string* error) {
  ParsedMetafile m;
  // The units per inch matter only when no size was given.
  if (!ParseMetafile(file, !size, m, error)) return {};
  PictureSize pixels = size ? *size : m.pixels;
  // Also keeps a zero from reaching WindowExtent as a divisor. Zeros come from a plain file
  // without a size, from a size given as 0, or from a box that rounds to no pixels.
  if (pixels.width == 0 || pixels.height == 0)
    return Fail(error, !m.placeable() ? "a plain metafile gives no size: give size=WIDTH,HEIGHT"
                                      : "metafile size is 0 pixels (give size=)");
  // With no area known, one logical unit is taken as one pixel, so both extents come out as 50.
  if (!m.haveLogical) m.logicalW = pixels.width, m.logicalH = pixels.height;
  format::ByteWriter w;
  const auto bits = WriteMetafile(file, m, WindowExtent(m.logicalW, kViewportUnits, pixels.width),
                                  WindowExtent(m.logicalH, kViewportUnits, pixels.height));
  w.bytes(bits.data(), bits.size());
  w.u16(pixels.width);
  w.u16(pixels.height);
  return std::move(w.buffer());
}

std::vector<std::uint8_t> MetafileForControl(const std::vector<std::uint8_t>& file, int width, int height,
                                             std::string* error) {
  if (width <= 0 || height <= 0)
    return Fail(error, "a metafile picture fills its control: give the control's size (size W,H)");
  ParsedMetafile m;
  // The pixel size is not used here, so a placeable header with 0 units per inch is accepted.
  if (!ParseMetafile(file, false, m, error)) return {};
  if (!m.haveLogical) return Fail(error, "a plain metafile without a window extent gives no area to fill the control with");
  const auto fits = [](int logical, int units) {
    // WindowExtent would clamp a larger area without a word and the picture would not fill the
    // control. For a control 10 units wide the limit is 327675 / 25 = 13107 logical units.
    return std::llabs(static_cast<long long>(logical) * kControlViewportUnits) <= 0x7FFFLL * units + units / 2;
  };
  if (!fits(m.logicalW, width) || !fits(m.logicalH, height))
    return Fail(error, "the metafile's area of " + std::to_string(std::abs(m.logicalW)) + " x " +
                           std::to_string(std::abs(m.logicalH)) + " units is too large for a control of " +
                           std::to_string(width) + " x " + std::to_string(height) + " dialog units");
  return WriteMetafile(file, m, WindowExtent(m.logicalW, kControlViewportUnits, width),
                       WindowExtent(m.logicalH, kControlViewportUnits, height));
}

std::optional<std::pair<int, int>> ControlMetafileArea(std::span<const std::uint8_t> bits, int width, int height) {
  constexpr std::size_t kExtentRecord = kHeaderSize + 10;
  if (width <= 0 || height <= 0 || bits.size() < kExtentRecord + 10) return std::nullopt;
  const std::vector<std::uint8_t> head(bits.begin(), bits.begin() + kExtentRecord + 10);
  // Accepts just the opening WriteMetafile produces: an origin record straight after the header,
  // then an extent record, each of 5 words.
  if (U32(head, kHeaderSize) != 5 || U16(head, kHeaderSize + 4) != kSetWindowOrg || U32(head, kExtentRecord) != 5 ||
      U16(head, kExtentRecord + 4) != kSetWindowExt)
    return std::nullopt;
  // Width first here, though the record holds the height first.
  const int extent[2] = {I16(head, kExtentRecord + 8), I16(head, kExtentRecord + 6)};
  const int units[2] = {width, height};
  int area[2];
  for (int i = 0; i < 2; ++i) {
    // The logical size whose extent this is: near extent x units / 25, checked by the way back.
    const long long guess = static_cast<long long>(extent[i]) * units[i] / kControlViewportUnits;
    bool found = false;
    // Several areas can round to one extent, and the lowest of the five tried is taken: extent 125
    // at 100 units gives guess 500, but 498 already maps to 125. Any of them leads back to the
    // same bits. The area must be nonzero and fit 16 bits, as it is written into a file's extent
    // record.
    for (long long a = guess - 2; a <= guess + 2 && !found; ++a) {
      if (a == 0 || a < -0x8000 || a > 0x7FFF) continue;
      if (WindowExtent(static_cast<int>(a), kControlViewportUnits, units[i]) == extent[i]) area[i] = static_cast<int>(a), found = true;
    }
    // Below 25 units the extents have gaps: at 10 units, areas 1 and 2 give 3 and 5, so an extent
    // of 4 has no area.
    if (!found) return std::nullopt;
  }
  return std::make_pair(area[0], area[1]);
}

std::vector<std::uint8_t> MetafileFileOfControl(std::span<const std::uint8_t> bits, int areaW, int areaH) {
  std::vector<std::uint8_t> file(bits.begin(), bits.end());
  constexpr std::size_t kExtentRecord = kHeaderSize + 10;
  // Bits too short to hold the extent record are returned unchanged. The record's type is not
  // checked here, so the area should come from a successful ControlMetafileArea on the same bits.
  if (file.size() < kExtentRecord + 10) return file;
  // Overwrites the two parameters in place, low byte first, height before width. No length
  // changes, so the header's size fields stay right.
  file[kExtentRecord + 6] = static_cast<std::uint8_t>(areaH), file[kExtentRecord + 7] = static_cast<std::uint8_t>(areaH >> 8);
  file[kExtentRecord + 8] = static_cast<std::uint8_t>(areaW), file[kExtentRecord + 9] = static_cast<std::uint8_t>(areaW >> 8);
  return file;
}

}  // namespace vask::tools
