// The undo journal: the side file (INSTALL.VSU beside INSTALL.LOG) in which the engine notes,
// before each change it makes, what the installation log cannot hold: the state of a file before
// and after it is written, a file queued for replacement at restart, a shared-file count before
// and after, a registry value, a key, an INI entry or section as it was (whole, however long,
// with its type). Portable: the engine writes entries with EncodeJournalEntry, an uninstaller
// and the tests read them with ReadUndoJournal. docs/undo-journal.md describes the bytes.
//
// A file is a series of sections, one per run, each a RunStart entry, the run's entries and, once
// the run's log was delivered, a LogTie that ties the section to the run's part of the log
// (offset, length, SHA-256). Every entry carries its own CRC-32, so that an entry cut short by a
// run that was killed is told apart from one that was changed: the reader gives the entries
// before a cut last entry, and calls a file with any entry damaged (whole but with a wrong CRC,
// unknown, malformed, or out of place) damaged, which a reader of the journal must refuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vask/format/sha256.h"

namespace vask::format::undo_journal {

// The side file's name beside INSTALL.LOG, and the registry value of the uninstall entry that
// holds the seal (the journal's SHA-256 as 64 lower-case hexadecimal digits).
inline constexpr std::string_view kJournalExtension = ".VSU";
inline constexpr std::string_view kSealValueName = "VaskSeal";
// The first bytes of every RunStart entry's payload, and the layout's version.
inline constexpr std::string_view kSignature = "VASKUNDO";
inline constexpr std::uint32_t kVersion = 1;
// Entry framing: kind (16 bits), flags (16 bits, 0), payload length (32 bits), the CRC-32 of
// these 8 bytes, the payload, and the CRC-32 of all the entry's bytes before it. The header's own
// CRC tells a damaged length (refused) from an entry that a cut file ends in.
inline constexpr std::size_t kEntryHeaderSize = 12;
inline constexpr std::size_t kEntryTrailerSize = 4;
// No entry is longer (a registry value's data, an INI section, each far below it): a length
// above it is damage, not a cut.
inline constexpr std::uint32_t kMaxPayload = 16u << 20;

enum class EntryKind : std::uint16_t {
  RunStart = 1,
  FileBefore = 2,
  FileAfter = 3,
  RestartQueued = 4,
  SharedCount = 5,
  RegistryValue = 6,
  RegistryKeyRemoved = 7,
  IniValue = 8,
  IniSection = 9,
  LogTie = 10,
};

// A file as the run found it or left it. `exists` false: the other fields are 0.
struct FileState {
  bool exists = false;
  std::uint64_t size = 0;
  std::uint32_t crc32 = 0;       // of the whole content
  std::uint64_t writeTime = 0;   // last-write time, 100 ns since 1601 (UTC)
  std::uint32_t attributes = 0;  // the file system's attribute bits
  bool operator==(const FileState&) const = default;
};

// The first entry of a run's section.
struct RunStart {
  std::uint64_t time = 0;  // when the run began, 100 ns since 1601 (UTC)
  std::string installer;   // the installer program's path
  std::string title;       // the installation's title
  bool operator==(const RunStart&) const = default;
};

// Before a file is written (installed, overwritten, replaced at restart): the destination.
struct FileBefore {
  std::string path;
  FileState state;
  bool operator==(const FileBefore&) const = default;
};

// Before the written file is put in place: the content it gets (for a replacement at restart,
// the content that waits in the pending file).
struct FileAfter {
  std::string path;
  FileState state;
  bool operator==(const FileAfter&) const = default;
};

enum class RestartMethod : std::uint8_t {
  MoveFileDelayed = 1,  // MoveFileEx with the delay-until-reboot flag
  WininitRename = 2,    // WININIT.INI [rename]
  SetupBatch = 3,       // the batch file run at restart
};

// Before a file is queued to replace `target` at restart (`pending` holds the new content; an
// empty `pending` queues the target's deletion).
struct RestartQueued {
  std::string pending;
  std::string target;
  RestartMethod method = RestartMethod::MoveFileDelayed;
  bool operator==(const RestartQueued&) const = default;
};

// Before a shared-file count is raised: the count value named by the file's path.
struct SharedCount {
  std::string path;
  bool existed = false;  // whether the value was there before
  std::uint32_t before = 0;
  std::uint32_t after = 0;
  bool operator==(const SharedCount&) const = default;
};

// Before a registry value is set: the value as it was, its data and type whole.
struct RegistryValue {
  std::uint32_t root = 0;  // the predefined key's handle value (0x80000000 and up)
  std::string key;
  std::string name;          // "" for the key's default value
  std::string createdKey;    // the outermost key the edit creates ("" when the key existed)
  bool existed = false;      // whether the value was there before
  std::uint32_t type = 0;    // its registry type (REG_SZ 1, REG_EXPAND_SZ 2, REG_BINARY 3, ...)
  std::vector<std::uint8_t> data;
  bool operator==(const RegistryValue&) const = default;
};

// Before a key is removed.
struct RegistryKeyRemoved {
  std::uint32_t root = 0;
  std::string key;
  bool existed = false;
  bool operator==(const RegistryKeyRemoved&) const = default;
};

// Before an INI entry is written or deleted: the entry as it was, whole.
struct IniValue {
  std::string file;
  std::string section;
  std::string item;
  bool fileExisted = false;
  bool sectionExisted = false;
  bool existed = false;
  std::string value;
  bool operator==(const IniValue&) const = default;
};

// Before a whole INI section is deleted: its lines as they were (each "key=value" and a NUL).
struct IniSection {
  std::string file;
  std::string section;
  bool fileExisted = false;
  bool existed = false;
  std::string content;
  bool operator==(const IniSection&) const = default;
};

// The last entry of a delivered run: where the run's records stand in the log it was delivered
// to, and their SHA-256.
struct LogTie {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  Sha256Digest digest{};
  bool operator==(const LogTie&) const = default;
};

using Entry = std::variant<RunStart, FileBefore, FileAfter, RestartQueued, SharedCount, RegistryValue,
                           RegistryKeyRemoved, IniValue, IniSection, LogTie>;

// The entry's bytes, framing and CRC included.
std::vector<std::uint8_t> EncodeJournalEntry(const Entry& entry);
void AppendJournalEntry(std::vector<std::uint8_t>& out, const Entry& entry);

struct JournalSection {
  std::size_t offset = 0;  // of its RunStart entry in the file
  std::size_t end = 0;     // just past its last whole entry
  RunStart start;
  std::vector<Entry> entries;  // between RunStart and LogTie
  std::optional<LogTie> tie;   // none: the run was killed, or its log not delivered
};

enum class JournalEnding {
  Whole,         // every byte read as whole entries
  CutLastEntry,  // the last entry ends early (a run killed while it wrote); the rest is good
  Damaged,       // an entry is damaged: refuse the journal
};

struct Journal {
  std::vector<JournalSection> sections;  // those read before the end, the cut or the damage
  JournalEnding ending = JournalEnding::Whole;
  std::size_t goodLength = 0;  // bytes of whole, sound entries from the start
  std::string problem;         // for Damaged and CutLastEntry: what was found, and where
};

// Reads a whole side file. Never reads outside `bytes`.
Journal ReadUndoJournal(std::span<const std::uint8_t> bytes);

// The side file of the log at `logPath`: the same path with the extension ".VSU" in place of the
// name's own (C:\APP\INSTALL.LOG -> C:\APP\INSTALL.VSU).
std::string JournalPathFor(std::string_view logPath);

// The seal of a side file's bytes: their SHA-256 as 64 lower-case hexadecimal digits.
std::string JournalSeal(std::span<const std::uint8_t> bytes);

}  // namespace vask::format::undo_journal
