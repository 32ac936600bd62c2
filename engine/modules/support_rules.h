// Which support items start-up writes, where they go, and which 3-D controls library is loaded.
// Portable: the rules are unit-tested natively.
#pragma once

#include <cstdint>
#include <string>

namespace vask::engine {

// Support items are numbered 3 to 10, in archive order (HostParams::supportItemSizes[item - 3]).
inline constexpr int kFirstSupportItem = 3;
inline constexpr int kLastSupportItem = 10;
inline constexpr int kSupportItemCount = kLastSupportItem - kFirstSupportItem + 1;

inline constexpr int kCtl3d95Item = 3;
inline constexpr int kHookItem = 4;
inline constexpr int kSelfRegisterItem = 5;
inline constexpr int kProgressItem = 6;
inline constexpr int kDownloadItem = 7;
inline constexpr int kCtl3dNtItem = 8;
inline constexpr int kRestartProgramItem = 9;
inline constexpr int kRestartProgramNtItem = 10;

struct SupportPlatform {
  bool windows95Family = false;
  bool windowsNT = false;
  bool windows4OrLater = false;
};

// The letter of the item's temporary-file prefix ("NP" + letter), or 0 for a "~NPH%04x.TMP" name
// in the Windows directory.
char SupportItemLetter(int item);

// Whether start-up writes the item to a file. An item it does not write is stepped over by its
// stored size, so that the items after it, and DataBase, are read from the right place even when
// the host claims bytes for an item the option bits do not announce.
bool WritesSupportItem(int item, std::uint32_t options, std::uint32_t storedSize, const SupportPlatform& platform);

enum class Ctl3dSource {
  None,     // carried for the 95 family and NT only: another platform gets none
  System,   // CTL3D32.DLL of the system directory
  Carried,  // the item written for this platform (3 or 8)
};
Ctl3dSource ChooseCtl3d(std::uint32_t options, const SupportPlatform& platform);

// Ctl3dAutoSubclass is called only where dialogs are not 3-D already: neither the 95 family nor
// Windows 4.0 or later.
bool Ctl3dAutoSubclasses(const SupportPlatform& platform);

// The archive position after `storedSize` bytes from `position`; false when that lies beyond the
// 4 GiB an archive position can address (no item of a real archive is that large).
bool PositionAfter(std::uint32_t position, std::uint32_t storedSize, std::uint32_t& after);

// The name of a restart program for NT: the temporary name with its last three characters
// replaced by "EXE" ("C:\T\NP_1A2B.tmp" -> "C:\T\NP_1A2B.EXE"); empty when there is no extension
// to replace.
std::string ExecutableTempName(const std::string& temporaryName);

}  // namespace vask::engine
