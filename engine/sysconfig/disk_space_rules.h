// The disk space check's size description and its arithmetic: which destinations the sizes go to,
// which component sizes are left out, the kilobytes each drive needs at its cluster size, and the
// shortage text. Portable; the built-in measures the drives and asks the user.
//
// The description: the destination variables (names separated by single spaces, ended by a TAB
// or 0x7F), then a base line of pairs "index size" up to a line feed, then component lines: a
// selection line (an optional TAB, an index, a space, the component's letters, and possibly the
// component's size pairs) or a size line of pairs. A size is "bytes,kb1,...,kb7": the bytes and
// the kilobytes on a drive of cluster class 1 to 7. A line whose index is followed by letters is
// a selection line; one whose index is followed by a size is a size line.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vask::engine {

inline constexpr int kDriveCount = 26;
inline constexpr int kClusterClasses = 7;

// The class of a drive whose clusters hold `clusterBytes`: 1 up to 1 KB, 2 up to 2 KB, ... 6 up to
// 32 KB, 7 above; 1 when the size is unknown (0).
int ClusterClass(std::uint64_t clusterBytes);

// A size token: the bytes and the kilobytes at each class. Numbers that are missing read as 0;
// numbers past the token's eight are ignored; a number too large saturates.
struct SizeToken {
  std::uint64_t bytes = 0;
  std::array<std::uint64_t, kClusterClasses> kilobytes{};
};
SizeToken ParseSizeToken(std::string_view token);

// What the pass reads from the machine.
struct DiskSpaceSeams {
  // The value of a destination variable (the built-in creates a missing one empty).
  std::function<std::string(const std::string& name)> value;
  // The cluster class (1 to 7) of drive 0 (A) to 25 (Z).
  std::function<int(int drive)> clusterClass;
  // The first character of the Windows directory, for destinations without a drive letter.
  char windowsDrive = 'C';
};

struct DiskSpaceNeeds {
  std::array<std::uint64_t, kDriveCount> kilobytes{};  // per drive A to Z
  std::uint64_t bytes = 0;                            // every counted size token's first number
};

// One pass over the description: the needs of the selected components, drive by drive. A pair
// whose index names no destination is ignored.
DiskSpaceNeeds MeasureNeeds(std::string_view description, const DiskSpaceSeams& seams);

// The drive (0 to 25) of a destination's value: its own letter before a colon, else the Windows
// directory's; -1 when neither is a letter.
int DestinationDrive(std::string_view value, char windowsDrive);

// The first drive, from A to Z, whose need exceeds its free kilobytes (`freeKilobytes` is asked
// only for drives with a need; both sides are unsigned 64-bit, so several terabytes free are
// room); `drive` is -1 when every drive has room.
struct Shortage {
  int drive = -1;
  std::uint64_t missingKilobytes = 0;
  std::uint64_t neededKilobytes = 0;
};
Shortage FindShortage(const DiskSpaceNeeds& needs, int fromDrive,
                      const std::function<std::uint64_t(int drive)>& freeKilobytes);

// The shortage text from the script's message 11: its first %d, %ld, %u, %lu or %i takes the
// missing kilobytes and its first %c the drive letter; "%%" gives "%"; any other "%" stands.
std::string ShortageText(std::string_view format, std::uint64_t missingKilobytes, char driveLetter);

}  // namespace vask::engine
