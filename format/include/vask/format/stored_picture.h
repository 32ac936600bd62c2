// The engine's stored bitmap form, StoredPicture, which billboards and the pictures of custom
// dialogs share, and the stored metafile form of a billboard. Little-endian; offsets count from
// the picture's first byte.
//
//   0   u16  width in pixels
//   2   u16  height in pixels
//   4   u32  bitsOffset: where the pixel bits begin, counted from byte 10
//   8   i16  colourCount: entries of the colour table
//   10       a packed device-independent bitmap: a 40-byte BITMAPINFOHEADER, the colour table,
//            and the pixel bits at 10 + bitsOffset
//
// ViewStoredPicture hands out only what lies inside the given bytes; CheckStoredPicture checks
// the whole picture as a painter reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vask/format/instruction.h"

namespace vask::format::stored_picture {

inline constexpr Field kWidth{0, 2};
inline constexpr Field kHeight{2, 2};
inline constexpr Field kBitsOffset{4, 4};
inline constexpr Field kColourCount{8, 2, true};
inline constexpr std::size_t kBitmapStart = 10;  // the packed bitmap: BITMAPINFO, then the bits
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kHeaderSize = kBitmapStart + kInfoHeaderSize;  // the least a picture holds
// Fields of the BITMAPINFOHEADER that the palette handling reads (offsets from the picture).
inline constexpr Field kInfoSize{kBitmapStart + 0, 4};
inline constexpr Field kInfoWidth{kBitmapStart + 4, 4, true};
inline constexpr Field kInfoHeight{kBitmapStart + 8, 4, true};
inline constexpr Field kInfoPlanes{kBitmapStart + 12, 2};
inline constexpr Field kInfoBitCount{kBitmapStart + 14, 2};
inline constexpr Field kInfoCompression{kBitmapStart + 16, 4};  // 0: BI_RGB, the only one drawn
inline constexpr Field kInfoColoursUsed{kBitmapStart + 32, 4};
inline constexpr std::size_t kColourEntrySize = 4;  // RGBQUAD
// An 8-bit picture gets a palette of its colour table: 256 entries when colours-used is 0.
inline constexpr std::uint16_t kPaletteBitCount = 8;
inline constexpr std::uint32_t kFullPaletteEntries = 256;
inline constexpr std::uint16_t kLogPaletteVersion = 0x300;

// The stored form of a billboard that is a metafile (Display Billboard flag 0x0400): the
// metafile's bits as SetMetaFileBitsEx takes them, whose last four bytes are its width and
// height (u16 each, in the units of a StoredPicture's size).
inline constexpr std::size_t kMetafileSizeBytes = 4;

struct StoredPictureView {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint32_t bitsOffset = 0;
  std::int16_t colourCount = 0;
  std::span<const std::uint8_t> bitmap;  // from byte 10 to the end: BITMAPINFO and bits
  std::span<const std::uint8_t> bits;    // from 10 + bitsOffset to the end
};

// The picture's header and parts; none when the bytes are fewer than kHeaderSize or the pixel
// bits would begin past their end. Nothing else is checked here.
std::optional<StoredPictureView> ViewStoredPicture(std::span<const std::uint8_t> picture);

// The bytes the picture's header says it occupies: up to the end of its pixel bits (rows of its
// bit count, padded to four bytes, times its height). Zero when the header is missing.
std::uint64_t StoredPictureExtent(std::span<const std::uint8_t> picture);

// Checks that the picture can be drawn from these bytes alone: a 40-byte header of one plane,
// 1, 4, 8, 16, 24 or 32 bits per pixel and no compression; a size of 1 to 32767 pixels each way
// that the header repeats (a bottom-up or top-down height); a colour count of 0 to 256 that,
// like the table the header implies, ends before the pixel bits; and all rows of the pixel bits
// inside the bytes. False with the first fault in `error`.
bool CheckStoredPicture(std::span<const std::uint8_t> picture, std::string* error = nullptr);

// A billboard metafile item: the metafile's bits (everything before the size bytes) and its size.
struct BillboardMetafile {
  std::span<const std::uint8_t> bits;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};
inline constexpr std::size_t kMetafileHeaderSize = 18;  // METAHEADER
// None, with the fault in `error`, when the item cannot hold a metafile header and its size bytes,
// or the size is 0 either way (nothing to scale the picture from).
std::optional<BillboardMetafile> ReadBillboardMetafile(std::span<const std::uint8_t> item,
                                                       std::string* error = nullptr);

// Checks metafile bits before they are played: a METAHEADER (type 1 or 2, nine words), then
// records of at least three words that each lie inside the bits, up to an end record (function
// 0). Playing walks the records by their own sizes, so bits that fail here are never played.
// False with the first fault in `error`.
bool CheckMetafileBits(std::span<const std::uint8_t> bits, std::string* error = nullptr);

}  // namespace vask::format::stored_picture
