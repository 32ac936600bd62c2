// One entry's installation as the uninstaller finds it: its sections of INSTALL.LOG (newest
// first), checked against the side file, tied to their scripts' tie tables. Portable: the program
// hands in the bytes it read and a way to read the tie tables.
//
// With a seal in the entry the side file must be there, whole and sealed so; every section it
// ties to the log must hold the digest it names. Anything else (a side file changed, missing or
// damaged, a section of the log changed, cut or moved) refuses the whole installation: nothing is
// undone. The entry's sections are those of the side file's sections that wrote the entry (other
// installations' sections, and text between or after them, are left alone). Without a seal (a
// log written without a side file) the sections are those of the log that wrote the entry, and
// only the log's own knowledge is used.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "undo_plan.h"
#include "vask/format/undo_journal.h"

namespace vask::undo {

struct Installation {
  std::vector<PlanSection> sections;  // newest first
  std::string refusal;                // not empty: refused, and why
};

struct InstallationSource {
  std::string_view log;                      // INSTALL.LOG's bytes
  std::optional<std::string_view> journal;   // INSTALL.VSU's bytes, when there is one
  std::string_view seal;                     // the entry's VaskSeal, "" when it has none
  std::string_view logDirectory;             // without a trailing backslash
  std::string_view key;                      // the entry's name below ...\Uninstall
  std::uint32_t root = kRootLocalMachine;    // 2, or 1 for a user's entry
  Bindings bound;                            // WIN and SYS
  // The bytes of a file of the log's directory (the tie tables), or none.
  std::function<std::optional<std::string>(const std::string& path)> readFile;
};

Installation LoadInstallation(const InstallationSource& source);

// What a side file's section knows, in the plan's terms.
SectionFacts FactsOf(const format::undo_journal::JournalSection& section);

}  // namespace vask::undo
