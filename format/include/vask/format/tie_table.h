// The tie table: the instructions of an installation script that can write records of the
// installation log, with their texts as the script holds them (variables unexpanded). The
// uninstaller undoes a log record only when an instruction of the table could have written it, so
// a raw line that spells a record (the script's own log text, an extension's output, a variable a
// user typed) is never taken for one. Portable.
//
// The compiler writes the table of each script as an installed file in the log's directory, named
// by its content's CRC-32: eight upper-case hexadecimal digits and ".VST" (TieTableFileName). The
// installation's section of the log then names the file in a File record of its own, which is how
// the uninstaller finds the table of each section, also after an upgrade replaced the script.
//
// Layout (little-endian):
//   8 bytes  magic "VASKTIE\x01"
//   u32      entry count
//   entries: u8 opcode, u8 a, u8 b, u8 string count, then each string as u16 length and its bytes
//   u32      CRC-32 of every byte before it
// a and b: Install File (0, 18) fileFlags and sourceFlags; Edit Registry (10) the root byte and the
// value type index; 0 for the others. Strings: Install File the destination; Program Manager
// Command (4) the command in every language; Edit INI (5) file, section, entries; Edit Registry
// key, data, value name; Create Directory (17) the path; Call Function (9) library and function.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vask::format {

struct TieEntry {
  std::uint8_t opcode = 0;
  std::uint8_t a = 0, b = 0;
  std::vector<std::string> strings;
  friend bool operator==(const TieEntry&, const TieEntry&) = default;
};

struct TieTable {
  std::vector<TieEntry> entries;
  friend bool operator==(const TieTable&, const TieTable&) = default;
};

inline constexpr std::string_view kTieTableMagic{"VASKTIE\x01", 8};
inline constexpr std::string_view kTieTableExtension = ".VST";

// The table of a whole ScriptImage (header and instructions); nullopt when the image is malformed.
// An Install File whose destination ends in ".VST" (the one that installs the table) is left out,
// so that the compiler can build the table, name its file and then write that name into the
// instruction.
std::optional<TieTable> TieTableOf(const std::uint8_t* image, std::size_t size);

std::string WriteTieTable(const TieTable& table);
// nullopt for anything but a whole, undamaged table.
std::optional<TieTable> ReadTieTable(std::string_view bytes);

// "0123ABCD.VST": the name the table's bytes are installed under.
std::string TieTableFileName(std::string_view tableBytes);

}  // namespace vask::format
