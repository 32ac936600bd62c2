// Volumes of a multi-volume installer: which file holds a logical archive position.
//
// Logical positions are file offsets in the first volume (the installer program itself). With a
// volume size V > 0 and a first-volume offset F (both from the ScriptHeader; 0 <= F < V):
//   volume 1 holds positions [0, V - F), followed by the trailer;
//   volume n >= 2 holds [(n-1)V - F, nV - F), at file offset position - volumeBase(n).
// With V <= 0 there is one volume that holds everything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vask::format {

struct VolumeLayout {
  std::int32_t volumeSize = 0;         // bytes per volume; 0 or less = one volume
  std::uint32_t firstVolumeOffset = 0;

  bool MultiVolume() const { return volumeSize > 0; }
  // F must be smaller than V for volume 1 to hold anything.
  bool Valid() const { return !MultiVolume() || firstVolumeOffset < std::uint32_t(volumeSize); }
};

// Volume number (1-based) that holds `position`.
std::uint32_t VolumeNumberFor(const VolumeLayout& layout, std::uint32_t position);
// Logical position at which volume `volume`'s file begins (its volumeBase).
std::uint64_t VolumeBaseFor(const VolumeLayout& layout, std::uint32_t volume);
// Logical position just past the data of volume `volume` (UINT64_MAX with one volume).
std::uint64_t VolumeEndFor(const VolumeLayout& layout, std::uint32_t volume);

// File name of a volume: the host program's file name with its last three characters replaced by
// "EXE" (volume 1) or "W%02d" (volume n >= 2), e.g. SETUP.EXE, SETUP.W02, SETUP.W03; past 99 the
// number takes more digits (SETUP.W100), as the engine forms the names it opens. A name shorter
// than three characters loses what it has; vaskc only writes volumes for names with an extension.
std::string VolumeFileName(std::string_view hostFileName, std::uint32_t volume);

}  // namespace vask::format
