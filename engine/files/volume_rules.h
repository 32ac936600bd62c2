// The portable rules of the drive and volume operations: which root a path lies on, how a volume
// label reads as an entry name, and free space in kilobytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vask::engine {

// The root of `path` with its closing backslash: "X:\" for a drive path ("X:" alone included),
// "\\server\share\" for a UNC path. Empty when the path names no root (a relative path, or a UNC
// path without its share).
std::string VolumeRootOf(std::string_view path);

// A volume label as the volume-label search gives it: at most 32 characters, and a full stop after
// the eighth when it is longer than 8 (INSTALLDISK1 reads INSTALLD.ISK1).
std::string LabelAsEntryName(std::string_view label);

// The root FreeKilobytes examines: `path`'s root, or with no path the root of drive A plus
// `driveIndex`. Empty when there is nothing to examine (a path of one character or less, a drive
// index outside A to Z); a path without a recognisable root is examined as written.
std::string FreeSpaceRoot(const char* path, int driveIndex);

// Free bytes as kilobytes, rounded down; a count beyond 32 bits stays at 0xFFFFFFFF instead of
// wrapping (a 5 TB disk must not read as almost full).
std::uint32_t KilobytesFromBytes(std::uint64_t bytes);
// The same from the older cluster query.
std::uint32_t KilobytesFromClusters(std::uint32_t bytesPerSector, std::uint32_t sectorsPerCluster,
                                    std::uint32_t freeClusters);

}  // namespace vask::engine
