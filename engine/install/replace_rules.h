// The decisions of the replacement rules that need no file system: which version is newer, what a
// date rule keeps, what the version installer's answer means, how RESTART changes when a file is
// scheduled, the restart batch file's text and the shared-file count. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vask::engine {

// The translation a version resource without "\VarFileInfo\Translation" is taken to have.
inline constexpr std::uint32_t kDefaultTranslation = 0x04E40409;

struct VersionRecord {
  std::uint32_t high = 0;  // file version, most significant half
  std::uint32_t low = 0;
  std::uint32_t os = 0;
  std::uint32_t type = 0;
  std::uint32_t subtype = 0;
  std::uint32_t translation = kDefaultTranslation;
  bool win32 = false;  // a 32-bit Windows executable
};

// True only when `fresh` carries a greater version (64 bits, high half first) for the same
// operating system, type, subtype and executable kind; the translation does not count.
bool VersionIsNewer(const VersionRecord& fresh, const VersionRecord& existing);

struct DosStamp {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};

// The date rules of fileFlags bits 3-4 (0x08 newer or as new, 0x10 newer): true when the existing
// file is kept. Dates compare first, then times, as unsigned 16-bit numbers. Any other rule keeps
// nothing.
bool DateRuleKeeps(std::uint8_t rule, DosStamp fresh, DosStamp existing);

// The version installer's result bits.
inline constexpr std::uint32_t kVifTempFile = 0x1;
inline constexpr std::uint32_t kVifSourceOld = 0x4;
inline constexpr std::uint32_t kVifDifferentLanguage = 0x8;
inline constexpr std::uint32_t kVifFileInUse = 0x80;
inline constexpr std::uint32_t kVifAccessViolation = 0x200;
inline constexpr std::uint32_t kVifSharingViolation = 0x400;
// VIF_MISMATCH (0x2) up to VIF_FILEINUSE: the file was not installed. The higher error bits alone
// (a failed temporary-file delete, say) still mean installed.
inline constexpr std::uint32_t kVifNotInstalledMask = 0xFE;

// A new file that differs only in its language is installed by a second, forced call; no other
// difference is forced.
bool ForceAfterLanguageDifference(std::uint32_t result);
bool VersionInstallerKept(std::uint32_t result);
// The installer cannot replace a destination that another program holds: a loaded library gives
// an access violation, a file opened without sharing a sharing violation (each with "cannot
// delete"), and neither sets the in-use bit itself. With the destination an existing file, both
// mean the file is in use, so that it takes the in-use question and the replacement at restart
// instead of counting as installed.
std::uint32_t WithFileInUse(std::uint32_t result, bool destinationIsFile);

// RESTART once a file has been scheduled for replacement at restart: "S" on Windows NT; elsewhere
// "W", unless the value already asks for the computer ("S") or a command ("E"), which a Windows
// restart must not replace. The first letter counts as it stands, as the completion reads it: a
// lower-case "s" or "e" asks for nothing there, so it becomes "W".
std::string RestartAfterScheduling(std::string_view current, bool windowsNT);

// The lines that replace `destination` by `source` at restart on platforms that read the restart
// batch file: "del DEST", "rename SOURCE NAME" where NAME is the destination's file name.
std::string RestartBatchEntry(std::string_view destinationShort, std::string_view sourceShort);

// The count a shared file's value holds, from its text form: the leading decimal number (0 when
// there is none; a count beyond 32 bits stays at the largest).
std::uint32_t SharedCountFromText(std::string_view text);
// The count written for one more installation: a file that existed with no count had one user.
// Never wraps to 0.
std::uint32_t RaisedSharedCount(std::uint32_t count, bool existed);

}  // namespace vask::engine
