// Fuzzes the undo journal's reader with arbitrary bytes, as an uninstaller meets a side file that
// anything may have changed. It must read every input without reading outside it, and what it
// reads as sound must be exactly what the writer writes for those entries: no damaged byte is
// taken for a sound one.
#include <cstdint>
#include <vector>

#include "vask/format/undo_journal.h"

namespace uj = vask::format::undo_journal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so that the sanitizer sees any read past the end.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const uj::Journal journal = uj::ReadUndoJournal(bytes);
  if (journal.goodLength > size) __builtin_trap();
  if (journal.ending == uj::JournalEnding::Whole && journal.goodLength != size) __builtin_trap();
  std::vector<std::uint8_t> again;
  for (const uj::JournalSection& section : journal.sections) {
    if (section.offset != again.size()) __builtin_trap();
    uj::AppendJournalEntry(again, section.start);
    for (const uj::Entry& entry : section.entries) uj::AppendJournalEntry(again, entry);
    if (section.tie) uj::AppendJournalEntry(again, *section.tie);
    if (section.end != again.size()) __builtin_trap();
  }
  if (again.size() != journal.goodLength) __builtin_trap();
  for (std::size_t i = 0; i < again.size(); ++i)
    if (again[i] != bytes[i]) __builtin_trap();
  return 0;
}
