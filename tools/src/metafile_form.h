// Windows metafiles (.wmf, placeable or plain) into the stored form of a metafile billboard (the
// metafile's bits as SetMetaFileBitsEx takes them, then the picture's width and height) and into
// the bits of a dialog's picture control, and those bits back into a file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vask::tools {

struct PictureSize {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

// Whether the bytes begin like a metafile: the placeable key or a plain metafile's header.
bool LooksLikeMetafile(const std::vector<std::uint8_t>& file);

// The engine plays the bits under a fixed viewport extent of 50 device units for the picture's
// stored size (scaled with the billboard), so the stored form opens with a window origin and
// extent that map the picture's own logical area (a placeable file's bounding box, else the
// plain file's window) onto its size; the file's own mapping-mode, window and viewport records
// are left out. The size is `size` when given, else the bounding box at the placeable header's
// units per inch on a 96-dpi screen; a plain metafile without `size` is an error, as is a damaged
// file (records that run past the end, no end record).
std::vector<std::uint8_t> MetafileToStoredForm(const std::vector<std::uint8_t>& file,
                                               std::optional<PictureSize> size, std::string* error);

// A picture control's metafile: the engine plays it under a viewport extent of 25 dialog units
// either way (50 pixels at base units of 8 by 16) placed at the control, so the bits open with a
// window origin and an extent of the file's logical area (as above) times 25 divided by the
// control's width and height in dialog units, rounded: the picture fills its control at any base
// units. Mapping records of the file are left out; no size follows the bits. An error for a
// damaged file, a plain file without a window extent, a control without a size and an area too
// large for the 16-bit extent.
std::vector<std::uint8_t> MetafileForControl(const std::vector<std::uint8_t>& file, int width, int height,
                                             std::string* error);

// The way back, for the printer of dialog sets: the logical width and height that
// MetafileForControl would turn into the window extent that `bits` open with, for a control of
// `width` x `height` units; none when the bits do not open with a window origin and extent or no
// area gives that extent. MetafileFileOfControl writes the bits as a file with that area as its
// window extent, which MetafileForControl turns into the same bits again.
std::optional<std::pair<int, int>> ControlMetafileArea(std::span<const std::uint8_t> bits, int width, int height);
std::vector<std::uint8_t> MetafileFileOfControl(std::span<const std::uint8_t> bits, int areaW, int areaH);

}  // namespace vask::tools
