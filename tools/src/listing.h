// The install-list form: a run of Install File instructions that differ only in their destination
// below one directory and in their per-file numbers, written as a header, one row per file and
// `end`. What the compiler checks in a row and what the disassembler needs before it writes one
// are the same rules, kept here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vask::tools {

// A listing holds at most this many rows: the compiler refuses more, and the disassembler, which
// keeps the instructions of a listing until its end, starts another one.
inline constexpr std::size_t kMaxListingRows = 10000;
// Shorter runs are written one instruction at a time (a listing of N rows takes N + 3 lines, the
// instructions 2 N: at three they are as many lines, but shorter ones).
inline constexpr std::size_t kMinListingRun = 3;

// The numbers of a row after its name, in this order: the Install File fields they fill.
inline constexpr std::array<const char*, 6> kListingColumns = {"dataStart", "dataEnd",  "fileDate",
                                                               "fileTime",  "fileSize", "checksum"};
// The optional keys after them: `version="A.B.C.D"` (versionHigh and versionLow), and the fields
// of the version resource.
struct ListingKey {
  const char* key;
  const char* field;
};
inline constexpr std::array<ListingKey, 3> kListingVersionKeys = {
    ListingKey{"os", "versionOS"}, ListingKey{"type", "versionType"}, ListingKey{"subtype", "versionSubtype"}};

// An MS-DOS date whose month and day exist (or 0, no date), and a time of a real hour, minute and
// second.
bool ValidDosDate(std::uint32_t date);
bool ValidDosTime(std::uint32_t time);

// Whether an Install File's dataStart and dataEnd are a range of the installer's own archive:
// not for a file from the target machine, nor for a package item (whose dataEnd is a length).
bool HasArchiveRange(std::uint32_t fileFlags, std::uint32_t sourceFlags, std::uint32_t options);

// versionHigh and versionLow as "A.B.C.D" (16 bits each), and back; false for any other text.
std::string FormatFileVersion(std::uint32_t high, std::uint32_t low);
bool ParseFileVersion(std::string_view text, std::uint32_t& high, std::uint32_t& low);

}  // namespace vask::tools
