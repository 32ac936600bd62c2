/*
 * Reads and validates two kinds of picture data held in memory: bitmaps behind a short header of
 * their own, and metafiles followed by their width and height. ViewStoredPicture and
 * ReadBillboardMetafile only split the bytes into spans that point into the caller's buffer, so
 * that buffer must outlive the result. CheckStoredPicture and CheckMetafileBits test the contents
 * and explain a refusal through the optional error text. The bitmap check relies on
 * StoredPictureExtent for the total size.
 */
#include "vask/format/stored_picture.h"

#include <algorithm>

namespace vask::format::stored_picture {

std::optional<StoredPictureView> ViewStoredPicture(std::span<const std::uint8_t> picture) {
  if (picture.size() < kHeaderSize) return std::nullopt;
  StoredPictureView v;
  v.width = static_cast<std::uint16_t>(kWidth.get(picture.data()));
  v.height = static_cast<std::uint16_t>(kHeight.get(picture.data()));
  v.bitsOffset = kBitsOffset.get(picture.data());
  v.colourCount = static_cast<std::int16_t>(kColourCount.getSigned(picture.data()));
  // Added in 64 bits because a stored offset near 4 GiB could wrap a 32-bit sum to a small number
  // and pass the test. An offset that lands exactly on the end is accepted and leaves bits empty.
  const std::uint64_t bits = std::uint64_t(kBitmapStart) + v.bitsOffset;
  if (bits > picture.size()) return std::nullopt;
  v.bitmap = picture.subspan(kBitmapStart);
  v.bits = picture.subspan(static_cast<std::size_t>(bits));
  return v;
}

}  // namespace vask::format::stored_picture

namespace vask::format::stored_picture {
namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Rows are padded to whole 32-bit units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 gives 3
// units, so the row takes 12 bytes.
std::uint64_t RowBytes(std::uint64_t width, std::uint32_t bitCount) { return (width * bitCount + 31) / 32 * 4; }

}  // namespace

// Gives 0 for a picture shorter than its header and counts a negative width as 0. A negative
// height marks a top-down bitmap, so its magnitude is the number of rows.
std::uint64_t StoredPictureExtent(std::span<const std::uint8_t> picture) {
  if (picture.size() < kHeaderSize) return 0;
  const std::uint8_t* p = picture.data();
  const std::int64_t height = kInfoHeight.getSigned(p);
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  const std::uint64_t width = static_cast<std::uint64_t>(std::max<std::int64_t>(0, kInfoWidth.getSigned(p)));
  return kBitmapStart + std::uint64_t(kBitsOffset.get(p)) + RowBytes(width, kInfoBitCount.get(p)) * rows;
}

bool CheckStoredPicture(std::span<const std::uint8_t> picture, std::string* error) {
  if (picture.size() < kHeaderSize)
    return Fail(error, "picture of " + std::to_string(picture.size()) + " bytes is shorter than its header");
  const std::uint8_t* p = picture.data();
  const std::uint32_t width = kWidth.get(p), height = kHeight.get(p);
  const std::int32_t colours = kColourCount.getSigned(p);
  const std::uint32_t infoSize = kInfoSize.get(p), planes = kInfoPlanes.get(p);
  const std::uint32_t bitCount = kInfoBitCount.get(p), compression = kInfoCompression.get(p);
  const std::int32_t infoWidth = kInfoWidth.getSigned(p), infoHeight = kInfoHeight.getSigned(p);
  const std::uint32_t used = kInfoColoursUsed.get(p);
  if (infoSize != kInfoHeaderSize) return Fail(error, "picture header size " + std::to_string(infoSize) + " is not 40");
  if (planes != 1) return Fail(error, "picture has " + std::to_string(planes) + " planes");
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return Fail(error, "picture has " + std::to_string(bitCount) + " bits per pixel");
  if (compression != 0) return Fail(error, "picture is compressed (" + std::to_string(compression) + ")");
  if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF)
    return Fail(error, "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
  const std::int64_t rows = infoHeight < 0 ? -std::int64_t(infoHeight) : infoHeight;
  if (std::int64_t(infoWidth) != std::int64_t(width) || rows != std::int64_t(height))
    return Fail(error, "picture header size " + std::to_string(infoWidth) + "x" + std::to_string(infoHeight) +
                           " differs from " + std::to_string(width) + "x" + std::to_string(height));
  if (colours < 0 || colours > 256) return Fail(error, "picture colour count " + std::to_string(colours) + " is out of range");
  if (bitCount <= 8 && used > (1u << bitCount))
    return Fail(error, "picture uses " + std::to_string(used) + " colours at " + std::to_string(bitCount) + " bits");
  if (bitCount > 8 && used > 256) return Fail(error, "picture uses " + std::to_string(used) + " colours");
  // A used count of 0 stands for the full table up to 8 bits, so 4 bits per pixel gives 16
  // entries, and for no table above that.
  const std::uint64_t table = used != 0 ? used : bitCount <= 8 ? (1u << bitCount) : 0;
  // The larger of the two colour counts reserves the space. This end and bitsOffset both count
  // from the bitmap header, so they compare directly; a gap between table and bits is allowed.
  const std::uint64_t tableEnd = kInfoHeaderSize + kColourEntrySize * std::max<std::uint64_t>(table, std::uint64_t(colours));
  const std::uint32_t bitsOffset = kBitsOffset.get(p);
  if (bitsOffset < tableEnd)
    return Fail(error, "picture bits at " + std::to_string(bitsOffset) + " overlap its colour table (ending at " +
                           std::to_string(tableEnd) + ")");
  // Called only once the sides and the depth are bounded, which keeps the product small: 32767 x
  // 32767 at 32 bits is just under 4 GiB.
  const std::uint64_t extent = StoredPictureExtent(picture);
  if (extent > picture.size())
    return Fail(error, "picture needs " + std::to_string(extent) + " bytes, " + std::to_string(picture.size()) + " remain");
  return true;
}

std::optional<BillboardMetafile> ReadBillboardMetafile(std::span<const std::uint8_t> item, std::string* error) {
  if (item.size() < kMetafileHeaderSize + kMetafileSizeBytes) {
    Fail(error, "metafile of " + std::to_string(item.size()) + " bytes is shorter than its header and size");
    return std::nullopt;
  }
  BillboardMetafile m;
  // The last four bytes hold width, then height, low byte first, so bytes 0x40 0x01 read as 320.
  // What comes before them is the metafile itself.
  const std::size_t at = item.size() - kMetafileSizeBytes;
  m.bits = item.first(at);
  m.width = static_cast<std::uint16_t>(item[at] | item[at + 1] << 8);
  m.height = static_cast<std::uint16_t>(item[at + 2] | item[at + 3] << 8);
  if (m.width == 0 || m.height == 0) {
    Fail(error, "metafile size " + std::to_string(m.width) + "x" + std::to_string(m.height) + " is empty");
    return std::nullopt;
  }
  return m;
}

bool CheckMetafileBits(std::span<const std::uint8_t> bits, std::string* error) {
  constexpr std::uint16_t kHeaderWords = 9;
  constexpr std::uint64_t kRecordHeader = 6;  // u32 size in words, u16 function
  auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(bits[at] | bits[at + 1] << 8); };
  if (bits.size() < kMetafileHeaderSize) return Fail(error, "metafile of " + std::to_string(bits.size()) + " bytes has no header");
  if ((u16(0) != 1 && u16(0) != 2) || u16(2) != kHeaderWords) return Fail(error, "metafile header is not one");
  for (std::uint64_t at = kMetafileHeaderSize;;) {
    if (at + kRecordHeader > bits.size())
      return Fail(error, "metafile ends at byte " + std::to_string(at) + " without its end record");
    const std::size_t p = static_cast<std::size_t>(at);
    const std::uint64_t bytes = 2 * (std::uint64_t(u16(p)) | std::uint64_t(u16(p + 2)) << 16);
    // Sizes count 16-bit words and include the 6-byte record header. Refusing anything shorter
    // keeps the walk moving, as a size of 0 would revisit the same record forever.
    if (bytes < kRecordHeader || at + bytes > bits.size())
      return Fail(error, "metafile record at byte " + std::to_string(at) + " of " + std::to_string(bytes) +
                             " bytes does not fit");
    // Function 0 is the end record; bytes after it are not examined.
    if (u16(p + 4) == 0) return true;
    at += bytes;
  }
}

}  // namespace vask::format::stored_picture
