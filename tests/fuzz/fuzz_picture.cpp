// Fuzzes what a billboard's picture goes through: the first byte chooses the path, the rest is the
// item. A stored picture that passes CheckStoredPicture is read as the painter reads it (the colour
// table it swaps for transparency, every pixel row); a metafile item gives its bits and size only
// from inside itself; vaskc's metafile conversions refuse or write an item the engine accepts (a
// control's metafile bits pass the check the dialogs play them after, and the printer's way back
// gives a file that converts to the same bits, where it gives one); metafile bits are checked from
// inside themselves.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "metafile_form.h"
#include "vask/format/stored_picture.h"

namespace sp = vask::format::stored_picture;

namespace {

volatile std::uint8_t g_sink;

void ReadAsThePainterDoes(std::span<const std::uint8_t> picture) {
  const auto view = sp::ViewStoredPicture(picture);
  if (!view) __builtin_trap();
  const std::uint64_t extent = sp::StoredPictureExtent(picture);
  if (extent > picture.size() || extent <= sp::kBitmapStart + view->bitsOffset) __builtin_trap();
  g_sink = picture[static_cast<std::size_t>(extent - 1)];
  // The table the transparency swaps: colourCount entries, biSize (40) bytes into the header.
  const std::size_t table = sp::kBitmapStart + sp::kInfoSize.get(picture.data());
  for (std::int32_t i = 0; i < view->colourCount; ++i) {
    const std::size_t at = table + static_cast<std::size_t>(i) * sp::kColourEntrySize + 3;
    if (at >= sp::kBitmapStart + view->bitsOffset) __builtin_trap();  // the table overlaps the bits
    g_sink = picture[at];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // A copy of exactly the item's bytes, so that the sanitizer sees any read past the end.
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  switch (data[0] % 5) {
    case 0:
      if (sp::CheckStoredPicture(bytes)) ReadAsThePainterDoes(bytes);
      break;
    case 1:
      if (const auto m = sp::ReadBillboardMetafile(bytes)) {
        if (m->width == 0 || m->height == 0 || m->bits.size() + sp::kMetafileSizeBytes != bytes.size()) __builtin_trap();
      }
      break;
    case 2: {
      std::string error;
      const std::vector<std::uint8_t> stored = vask::tools::MetafileToStoredForm(bytes, std::nullopt, &error);
      if (error.empty() && !sp::ReadBillboardMetafile(stored)) __builtin_trap();
      break;
    }
    case 3:
      sp::CheckMetafileBits(bytes);
      break;
    default: {
      // The control's size from the selector byte: 1 to 51 units wide, 1 to 7 high.
      const int width = data[0] / 5 + 1, height = data[0] % 7 + 1;
      std::string error;
      const std::vector<std::uint8_t> bits = vask::tools::MetafileForControl(bytes, width, height, &error);
      if (!error.empty()) break;
      if (!sp::CheckMetafileBits(bits)) __builtin_trap();
      // No way back (a placeable box wider than a 16-bit extent holds): the printer writes bytes.
      const auto area = vask::tools::ControlMetafileArea(bits, width, height);
      if (!area) break;
      const auto file = vask::tools::MetafileFileOfControl(bits, area->first, area->second);
      if (vask::tools::MetafileForControl(file, width, height, &error) != bits) __builtin_trap();
      break;
    }
  }
  return 0;
}
