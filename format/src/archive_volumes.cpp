// Volume arithmetic for multi-volume installers.
#include "vask/format/archive_volumes.h"

#include <algorithm>
#include <string>
#include <limits>

namespace vask::format {

// Maps positions in the installer's continuous byte stream to volume numbers and file names, with
// volume 1 shorter by firstVolumeOffset: for volumeSize 1000 and offset 200 it holds positions 0
// to 799, and position 800 gives 1000 / 1000 + 1 = 2.
std::uint32_t VolumeNumberFor(const VolumeLayout& layout, std::uint32_t position) {
  if (!layout.MultiVolume()) return 1;
  // With one-byte volumes the last position would be volume 2^32: keep to the last number rather
  // than wrap to volume 0.
  const std::uint64_t n =
      (std::uint64_t(position) + layout.firstVolumeOffset) / std::uint32_t(layout.volumeSize) + 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// First position in a volume: in the same example volume 2 starts at 1000 - 200 = 800.
std::uint64_t VolumeBaseFor(const VolumeLayout& layout, std::uint32_t volume) {
  if (!layout.MultiVolume() || volume <= 1) return 0;
  return std::uint64_t(volume - 1) * std::uint32_t(layout.volumeSize) - layout.firstVolumeOffset;
}

// Exclusive end, equal to the next volume's base.
std::uint64_t VolumeEndFor(const VolumeLayout& layout, std::uint32_t volume) {
  if (!layout.MultiVolume()) return std::numeric_limits<std::uint64_t>::max();
  std::uint64_t end = std::uint64_t(volume) * std::uint32_t(layout.volumeSize);
  return end > layout.firstVolumeOffset ? end - layout.firstVolumeOffset : 0;
}

std::string VolumeFileName(std::string_view hostFileName, std::uint32_t volume) {
  std::size_t slash = hostFileName.find_last_of("\\/");
  std::string name(slash == std::string_view::npos ? hostFileName : hostFileName.substr(slash + 1));
  // EXE, W02, W03, ..., W99, W100: at least two digits. Not formatted with printf, whose formatter
  // would be the largest part of the setup program's runtime.
  std::string suffix = "EXE";
  if (volume > 1) {
    suffix = std::to_string(volume);
    suffix.insert(0, suffix.size() < 2 ? "W0" : "W");
  }
  name.resize(name.size() >= 3 ? name.size() - 3 : 0);
  return name + suffix;
}

}  // namespace vask::format
