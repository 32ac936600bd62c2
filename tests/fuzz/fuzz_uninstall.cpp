// Fuzzes what the uninstaller reads before it acts: a tie table's bytes and an INSTALL.LOG that
// anything may have written to, tied and planned. The input is a table and a log, split at the
// first "\n--log--\n" (no split: all of it is both). Every input must be read to its end without
// reading outside it; a table read back writes the same bytes; a plan acts only on records that
// are tied, and names each by a record that exists.
#include <cstdint>
#include <string>
#include <string_view>

#include "log_sections.h"
#include "tie.h"
#include "undo_plan.h"
#include "vask/format/tie_table.h"

namespace {

using namespace vask;

const undo::Bindings kBound = {{"WIN", "C:\\WINDOWS"}, {"SYS", "C:\\WINDOWS\\SYSTEM32"}};

// A table that ties much of what a log may say, for inputs whose own table does not read.
format::TieTable Broad() {
  using E = format::TieEntry;
  return {{E{0, 0x02, 0x81, {"%D%"}}, E{0, 0, 0, {"%D%\\%F%"}}, E{10, 2, 0, {"%K%", "%V%", "%N%"}},
           E{10, 0x82, 0, {"%K%", "", ""}}, E{10, 1, 3, {"%K%", "%V%", "%N%"}}, E{5, 0, 0, {"%F%", "%S%", "%I%=%V%"}},
           E{4, 0, 0, {"[CreateGroup(%G%)]", "[AddItem(%C%,%N%)]"}}, E{17, 0, 0, {"%D%\\x"}}, E{9, 0, 0, {"", "f1"}}}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\n--log--\n");
  const std::string_view tableBytes = input.substr(0, split);
  const std::string_view log = split == std::string_view::npos ? input : input.substr(split + 9);

  const auto table = format::ReadTieTable(tableBytes);
  if (table && format::WriteTieTable(*table) != tableBytes) __builtin_trap();
  const std::vector<format::TieTable> tables = {table ? *table : Broad()};

  std::vector<undo::PlanSection> sections;
  for (undo::LogSection& s : undo::SplitSections(log)) {
    if (s.offset + s.length > log.size()) __builtin_trap();
    undo::PlanSection p;
    p.ties = undo::TieRecords(s.records, tables, kBound);
    if (p.ties.size() != s.records.size()) __builtin_trap();
    p.log = std::move(s);
    sections.insert(sections.begin(), std::move(p));
  }
  for (const undo::Action& a : undo::PlanUndo(sections, "Acme", undo::kRootLocalMachine)) {
    const undo::PlanSection* owner = nullptr;
    for (const undo::PlanSection& s : sections)
      if (s.log.offset == a.section) owner = &s;
    if (!owner || a.record >= owner->log.records.size()) __builtin_trap();
    if (a.kind != undo::ActionKind::Report && !owner->ties[a.record].tied) __builtin_trap();
  }
  return 0;
}
