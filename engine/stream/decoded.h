// The views of the instructions the interpreter has run, kept so that an instruction met again (a
// loop's body, its head) is not decoded again. Portable: no OS calls.
//
// A view holds where the instruction's fields and strings lie, never their contents: the flag
// bytes that loops rewrite while the script runs are read from the image each time, and so is the
// End of Script mark (the interpreter checks it before it asks for a view). What a view relies on
// is that nothing moves the NULs of an instruction's strings or changes its opcode while the run
// lasts; nothing in this engine does (the line loop keeps its state outside the image). A writer
// of an instruction's strings calls Forget. A changed opcode byte is noticed and decoded afresh.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "stream/walk.h"
#include "vask/format/instruction_view.h"

namespace vask::engine {

class DecodedInstructions {
 public:
  // The view of the instruction at `pc` of `script` (the one ViewInstruction gives), or null with
  // `fault` saying why there is none: taken from the cache when `pc` was decoded for the same
  // script before, else decoded and kept. It stays valid until the next call.
  const vask::format::InstructionView* View(const ScriptView& script, std::uint8_t* pc, WalkFault& fault);

  // Drops every kept view.
  void Forget();

 private:
  // Direct-mapped by offset: a loop's instructions lie side by side and take different entries
  // unless the loop is longer than the table.
  static constexpr std::size_t kEntries = 256;
  struct Entry {
    const std::uint8_t* at = nullptr;
    vask::format::InstructionView view;
  };
  bool SameScript(const ScriptView& script) const;

  std::array<Entry, kEntries> entries_{};
  ScriptView script_{};  // what the kept views were decoded for
};

}  // namespace vask::engine
