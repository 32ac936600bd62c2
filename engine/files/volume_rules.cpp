/*
 * Works on text and numbers alone, without asking the system about any drive. FreeSpaceRoot relies
 * on VolumeRootOf for paths, and the cluster count goes through KilobytesFromBytes, so both size
 * queries share its rounding and limit.
 */
#include "files/volume_rules.h"

#include <cstring>

namespace vask::engine {

std::string VolumeRootOf(std::string_view p) {
  if (p.size() >= 2 && p[1] == ':') return std::string(p.substr(0, 2)) + '\\';
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    const std::size_t server = p.find('\\', 2);
    if (server == std::string_view::npos || server == 2) return {};
    const std::size_t share = p.find('\\', server + 1);
    if (share == server + 1) return {};
    if (share == std::string_view::npos) return std::string(p) + '\\';
    // For \\S\T\X, server is 3 and share is 5, so the first six characters, \\S\T\, are the root.
    return std::string(p.substr(0, share + 1));
  }
  return {};
}

std::string LabelAsEntryName(std::string_view label) {
  // The cut to 32 comes before the dot goes in, so the result can reach 33 characters.
  std::string s(label.substr(0, 32));
  if (s.size() > 8) s.insert(8, 1, '.');
  return s;
}

std::string FreeSpaceRoot(const char* path, int driveIndex) {
  if (!path) {
    if (driveIndex < 0 || driveIndex >= 26) return {};
    return std::string(1, static_cast<char>('A' + driveIndex)) + ":\\";
  }
  if (std::strlen(path) <= 1) return {};
  std::string copy(path);
  if (copy.size() == 2) copy += '\\';
  const std::string root = VolumeRootOf(copy);
  return root.empty() ? copy : root;
}

std::uint32_t KilobytesFromBytes(std::uint64_t bytes) {
  const std::uint64_t k = bytes / 1024;
  // 5 TB is 5,368,709,120 KB, past the 32-bit limit of 4,294,967,295, which is returned instead.
  return k > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(k);
}

std::uint32_t KilobytesFromClusters(std::uint32_t bytesPerSector, std::uint32_t sectorsPerCluster,
                                    std::uint32_t freeClusters) {
  // 64 bits hold any product of the three; for clusters of whole 512-byte units this is the same
  // as (cluster / 512) x clusters / 2.
  return KilobytesFromBytes(std::uint64_t(bytesPerSector) * sectorsPerCluster * freeClusters);
}

}  // namespace vask::engine
