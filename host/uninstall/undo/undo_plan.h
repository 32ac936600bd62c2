// The plan of undo: from the sections of one entry (newest first) and their ties, the actions
// that put the machine back, in the order they must run, each with what the log and the side
// file know of the state before. The program carries the plan out (checking each path and the
// current state when it acts); the plan itself guesses nothing. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log_sections.h"
#include "tie.h"

namespace vask::undo {

// A file's content as a run recorded it (from the side file).
struct FileFacts {
  bool exists = false;
  std::uint64_t size = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t writeTime = 0;
  bool operator==(const FileFacts&) const = default;
};

// A registry value or an INI entry as it was before the edit.
struct PreviousValue {
  bool existed = false;
  std::uint32_t type = 0;  // registry type (REG_SZ 1, ...); 0 for INI entries
  std::string data;        // registry data bytes whole (strings with their NULs) or the INI value
  bool operator==(const PreviousValue&) const = default;
};

// What the side file holds of one run, entries in the order written.
struct SectionFacts {
  struct File { std::string path; FileFacts before, after; };
  struct Shared { std::string path; bool existed = false; std::uint32_t before = 0, after = 0; };
  struct Registry {
    std::uint32_t root = 0;  // index 0 to 4
    std::string key, name, createdKey;
    PreviousValue previous;
  };
  struct Ini {
    std::string file, section, item;
    bool fileExisted = true, sectionExisted = true;
    PreviousValue previous;
  };
  struct Restart { std::string pending, target; };
  std::vector<File> files;
  std::vector<Shared> shared;
  std::vector<Registry> registry;
  std::vector<Ini> ini;
  std::vector<Restart> restarts;
};

struct PlanSection {
  LogSection log;
  std::vector<RecordTie> ties;
  std::optional<SectionFacts> facts;  // none: a log without a side file
};

enum class ActionKind {
  Unregister,            // path: call the component's unregistration
  WithdrawRestart,       // path: the target, path2: the pending file of a replacement still queued
  DeleteInstalledFile,   // path; installed: the contents the installation gave it
  RestoreBackup,         // path, path2 the backup; installed as above
  LowerSharedCount,      // path; presentUncounted: at 1 the value goes and the file stays
  RestoreRegistryValue,  // root, key, name, newData, newTypes, previous (none: unknown), createdKey
  RestoreIniEntry,       // path the file, key the section, name the item, newData, previous; createdSection
  DeleteEmptyIniFile,    // path
  RemoveEmptyDirectory,  // path
  DeleteProgmanItem,     // key the group, name the item
  DeleteEmptyProgmanGroup,  // key the group
  RestoreFileEdit,       // path the edited file, path2 its backup; installed: the edited content
  Report,                // path (or key) and reason: kept, not restorable; reported, never guessed
};

struct Action {
  ActionKind kind = ActionKind::Report;
  std::size_t section = 0;  // the log offset of the section the record is in
  std::size_t record = 0;   // its index there: with section, the action's identity for progress
  std::string path, path2;
  std::uint32_t root = 0;
  std::string key, name, newData, createdKey;
  std::vector<std::uint8_t> newTypes;
  std::optional<PreviousValue> previous;
  std::vector<FileFacts> installed;
  bool presentUncounted = false;
  bool createdSection = false;
  bool kept = false;  // a Report of something left in place (goes to the result's "kept")
  std::string reason;
  bool operator==(const Action&) const = default;
};

// Registry types as the system numbers them, for the value type indexes 0 to 4.
std::uint32_t RegistryTypeOfIndex(std::uint32_t index);

// The previous value that a registry record of the log holds whole, or none when the log cannot
// tell (no old line and a string type, a binary value possibly cut, text that is no number).
std::optional<PreviousValue> LoggedPreviousRegistry(const log::RegistryValue& record);
// The same for an INI record (an entry of 511 characters may have been cut).
std::optional<PreviousValue> LoggedPreviousIni(const log::IniEntry& record);

// `sections` newest first. The values of the entry's own key (root 1 or 2, `entryKey` below
// ...\Uninstall) are left to the end of the run, which removes the entry when nothing failed.
std::vector<Action> PlanUndo(const std::vector<PlanSection>& sections, std::string_view entryKey, std::uint32_t entryRoot);

}  // namespace vask::undo
