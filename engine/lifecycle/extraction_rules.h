// The rules of the extraction modes (/X, /Z) that need no operating system: which Install File
// records are listed, the list dialog's line, and what a name taken from the installer may be
// when it is written into a directory. Portable: no OS calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stream/walk.h"
#include "vask/format/instruction_view.h"

namespace vask::engine {

inline constexpr std::size_t kExtractTableLimit = 1024;  // entries listed at most
inline constexpr std::size_t kExtractNameLimit = 19;     // characters of a listed name
inline constexpr std::size_t kExtractPathLimit = 255;    // characters of a path the engine writes

// One file the script would take from the archive.
struct ExtractEntry {
  std::string name;            // the destination's file-name part, not expanded, cut to 19 characters
  std::uint32_t dataStart = 0;  // relative to DataBase
  std::uint32_t dataEnd = 0;    // the stored size is dataEnd - dataStart (checked when read)
  std::uint32_t fileSize = 0;   // expanded size
  std::uint16_t date = 0;       // MS-DOS date and time (local)
  std::uint16_t time = 0;
  std::uint8_t fileFlags = 0;
  std::uint32_t checksum = 0;  // of the expanded data; 0 = none
};

// The entry for `insn`, or none when the record is not listed: only Install File (opcode 0, never
// Install File From Source), no support file, no hook argument, and with package items allowed
// (`packageItems`, the host's option bit 22) only records that are never package items.
std::optional<ExtractEntry> ListedEntry(const vask::format::InstructionView& insn, bool packageItems);

// The name part of a destination string (after its last backslash), cut to 19 characters.
std::string ExtractName(std::string_view destination);

// Walks every instruction from `first` to the End of Script mark without running any, and
// appends the listed entries to `out`, at most 1,024 in all. `stop` is asked before each
// instruction (the host's cancelRequested and ioError). Returns why the walk could not go on
// (`*at` the instruction) or None.
WalkFault ListExtractEntries(const ScriptView& view, std::uint8_t* first, bool packageItems,
                             const std::function<bool()>& stop, std::vector<ExtractEntry>& out,
                             std::uint8_t** at = nullptr);

// The list dialog's line of an entry: name, month/day/year, hour:minute and the expanded size,
// separated by tabs; the year is (the MS-DOS year field + 80) modulo 100.
std::string ExtractListLine(const ExtractEntry& entry);

// What a name from the installer may become in a target directory.
struct NameCheck {
  bool ok = false;
  std::string name;          // ok: the name to write (trailing dots and blanks dropped, as Windows would)
  const char* why = nullptr;  // not ok: why it is refused
};

// Refuses a name that would not name a plain file inside the directory: nothing left once
// trailing dots and blanks go ("", ".", ".."), a path separator, a drive or stream colon,
// control characters or characters no file name holds, and device names (CON, NUL, COM1, ...,
// with or without an extension).
NameCheck CheckExtractName(std::string_view name);

// The name preset in the save dialog: the same name with what CheckExtractName refuses made
// harmless ('_' for a refused character, '_' before a device name), so that the user starts
// from a plain file name.
std::string SaveDialogName(std::string_view name);

// The names written into one directory during a run. Windows compares names without case, so
// README.TXT and readme.txt are the same file: a name already written gets a number before its
// extension ("A.TXT", then "A (2).TXT", "A (3).TXT"), never overwriting the earlier file.
class ExtractNames {
 public:
  // The name to write for `name` (already checked), recorded as taken.
  std::string Claim(const std::string& name);

 private:
  // Records `name` (upper-cased); false when it was taken already.
  bool Take(std::string name);

  // Upper-cased and sorted: a run extracts a handful of files, and a hash set would bring its
  // tables and hashing code into the engine for them.
  std::vector<std::string> taken_;
};

// The text after a /X or /Z switch as a directory: one pair of enclosing double quotes and
// trailing blanks dropped.
std::string ExtractTargetDirectory(std::string_view text);

// directory\name, without doubling a backslash the directory ends with; none when the path would
// pass 255 characters (a cut path would name another file).
std::optional<std::string> ExtractTargetPath(std::string_view directory, std::string_view name);

}  // namespace vask::engine
