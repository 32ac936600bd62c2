// The texts the Get System Information items store and the decoding of the file checks and
// searches (f19, f13, f22). Portable: the engine measures, these say what is stored and searched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vask::engine {

// Items 0 and 4: "MM/DD/YY H:MM:SS" (the year modulo 100).
std::string DateTimeText(int year, int month, int day, int hour, int minute, int second);
// Item 4: the same from an MS-DOS date and time (two-second resolution).
std::string DosDateTimeText(std::uint16_t dosDate, std::uint16_t dosTime);
// Item 1: "major.minor.build", the build's low 16 bits.
std::string WindowsVersionText(std::uint32_t major, std::uint32_t minor, std::uint32_t build);
// Item 2: the high word of GetVersion as "high byte.low byte".
std::string VersionHighWordText(std::uint32_t version);
// Item 3: kilobytes of the physical memory's bytes.
std::string MemoryKilobytesText(std::uint64_t bytes);
// Item 5: the four 16-bit parts of a fixed file version, most significant first.
std::string FileVersionText(std::uint32_t versionMs, std::uint32_t versionLs);
// Item 8: one letter per drive type (F removable, H fixed, N network, C CD-ROM, R RAM disk), else
// empty. Takes the platform's DRIVE_ number.
std::string DriveTypeText(unsigned driveType);
// Items 9 and 10: "X:" of drive 0 (A) to 25 (Z).
std::string DriveText(int drive);
// Item 12: the remote name in place of the argument's drive, cut to `limit` characters; the
// argument as it is (cut likewise) when it has no drive or the drive no remote name.
std::string NetworkPathText(std::string_view argument, const char* remoteName, std::size_t limit);
// Item 14: the size in bytes.
std::string FileSizeText(std::uint64_t size);
// Item 15: "hhhh-hhhh".
std::string VolumeSerialText(std::uint32_t serial);
// Item 18: the CSD text from its first digit, "0" without one.
std::string ServicePackText(std::string_view csdVersion);

// f19: the test of a test number (its bits 0, 6 and 7) and the message style (bits 1-2).
enum class FileTest : std::uint8_t { Exists, Missing, IsFile, IsDirectory, NotWritable, ModuleLoaded, Never };
FileTest F19Test(std::uint32_t testNumber);
unsigned char F19MessageStyle(std::uint32_t testNumber);

// f13's flags (the low eight bits).
struct DriveSearch {
  bool directoryPart = false;  // bit 0
  bool fixed = true;           // bit 1 clear
  bool remote = false;         // bit 1 or bit 2
  unsigned depthLimit = 0;     // bits 3-7; 0 for none
};
DriveSearch F13Search(std::uint32_t flags);
// Whether a subdirectory found at `depth` is searched (at depth + 1).
bool DescendInto(unsigned depth, unsigned depthLimit);

// f22's directories: split at ';' with white space and empty entries skipped and one trailing
// backslash removed.
std::vector<std::string> SearchPathDirectories(std::string_view list);

// `directory` + "\" + `name` into `out`, false (and `out` untouched) when the result would be
// longer than `limit` characters.
bool JoinBounded(std::string_view directory, std::string_view name, std::size_t limit, std::string& out);

}  // namespace vask::engine
