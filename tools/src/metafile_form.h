// Windows metafiles (.wmf, placeable or plain) into the stored form of a metafile billboard: the
// metafile's bits as SetMetaFileBitsEx takes them, then the picture's width and height.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

}  // namespace vask::tools
