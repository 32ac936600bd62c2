/*
 * Builds a GDI palette from a picture's colour table and gives its ownership to the caller's slot,
 * which must therefore start as null or as a palette that may be deleted. The release function
 * empties the two shared slots.
 */
#include "ui/picture_palette.h"

#include <vector>

#include "core/engine.h"
#include "vask/format/stored_picture.h"

namespace vask::engine {

namespace sp = vask::format::stored_picture;

void RealizePicturePalette(const std::uint8_t* picture, std::size_t size, HDC dc, HPALETTE* slot) {
  if (!picture || size < sp::kHeaderSize || sp::kInfoBitCount.get(picture) != sp::kPaletteBitCount) return;
  std::uint32_t entries = sp::kInfoColoursUsed.get(picture);
  if (entries == 0 || entries > sp::kFullPaletteEntries) entries = sp::kFullPaletteEntries;
  const std::size_t table = sp::kBitmapStart + sp::kInfoHeaderSize;
  if (table + entries * sp::kColourEntrySize > size) return;  // checked pictures never are
  // LOGPALETTE already contains one entry, so the block has room for one more than is used: 16
  // colours take 8 + 16 * 4 = 72 bytes.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
  auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
  log->palVersion = sp::kLogPaletteVersion;
  log->palNumEntries = static_cast<WORD>(entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint8_t* q = picture + table + i * sp::kColourEntrySize;  // blue, green, red
    log->palPalEntry[i] = PALETTEENTRY{q[2], q[1], q[0], 0};
  }
  HPALETTE palette = CreatePalette(log);
  if (!palette) return;
  SelectPalette(dc, palette, FALSE);
  // The old palette goes only after the new one has replaced it in dc, since a selected palette
  // must not be deleted.
  if (*slot) DeleteObject(*slot);
  *slot = palette;
  RealizePalette(dc);
}

void ReleasePicturePalettes() {
  for (HPALETTE* slot : {&g_engine.ui.dialogPalette, &g_engine.ui.screenPalette}) {
    if (*slot) DeleteObject(*slot);
    *slot = nullptr;
  }
}

}  // namespace vask::engine
