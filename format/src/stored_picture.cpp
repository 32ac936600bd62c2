#include "vask/format/stored_picture.h"

namespace vask::format::stored_picture {

std::optional<StoredPictureView> ViewStoredPicture(std::span<const std::uint8_t> picture) {
  if (picture.size() < kHeaderSize) return std::nullopt;
  StoredPictureView v;
  v.width = static_cast<std::uint16_t>(kWidth.get(picture.data()));
  v.height = static_cast<std::uint16_t>(kHeight.get(picture.data()));
  v.bitsOffset = kBitsOffset.get(picture.data());
  v.colourCount = static_cast<std::int16_t>(kColourCount.getSigned(picture.data()));
  const std::uint64_t bits = std::uint64_t(kBitmapStart) + v.bitsOffset;
  if (bits > picture.size()) return std::nullopt;
  v.bitmap = picture.subspan(kBitmapStart);
  v.bits = picture.subspan(static_cast<std::size_t>(bits));
  return v;
}

}  // namespace vask::format::stored_picture
