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
  // Makes `script` the one whose views are kept; the views of another are dropped.
  void Use(const ScriptView& script);

  // The kept view of the instruction at `pc` of the script in use, or null. A view is only ever
  // kept for a whole instruction inside the image, so a position that has one lies inside it and
  // is not the End of Script mark.
  const vask::format::InstructionView* Find(const std::uint8_t* pc) const {
    const Entry& entry = entries_[Slot(pc)];
    // The opcode byte is read where it lies: a view is never taken for another instruction.
    return entry.at == pc && entry.opcode == entry.view.opcode() ? &entry.view : nullptr;
  }

  // The view of the instruction at `pc` of the script in use (the one ViewInstruction gives),
  // decoded and kept; null with `fault` saying why there is none. Valid until the next call.
  const vask::format::InstructionView* Decode(std::uint8_t* pc, WalkFault& fault);

  // kMemoWords words the handler of the kept instruction at `pc` may keep with its view (0 until
  // it does, and again whenever the view is made anew), or null when `pc` has no kept view. For
  // what a handler derives from the instruction's strings alone, never from the bytes that change.
  static constexpr std::size_t kMemoWords = 2;
  std::uintptr_t* Memo(const std::uint8_t* pc) {
    Entry& entry = entries_[Slot(pc)];
    return entry.at == pc ? entry.memo : nullptr;
  }

  // Drops every kept view.
  void Forget();

 private:
  // Direct-mapped by offset: a loop's instructions lie side by side and take different entries
  // unless the loop is longer than the table.
  static constexpr std::size_t kEntries = 256;
  struct Entry {
    const std::uint8_t* at = nullptr;
    vask::format::InstructionView view;
    std::uintptr_t memo[kMemoWords] = {};
    std::uint8_t opcode = 0;  // the view's, kept beside the position it is checked with
  };
  std::size_t Slot(const std::uint8_t* pc) const {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(pc) - reinterpret_cast<std::uintptr_t>(script_.image)) %
           kEntries;
  }

  std::array<Entry, kEntries> entries_{};
  ScriptView script_{};  // what the kept views were decoded for
};

}  // namespace vask::engine
