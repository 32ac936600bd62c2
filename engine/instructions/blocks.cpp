// Control flow: blocks and loops, the two-answer message, the end, and the no-ops.
#include "instructions/blocks.h"

#include "vask/format/layouts.h"

namespace vask::engine {

using vask::format::Op;
namespace layout = vask::format::layout;

// Instruction: Inert (2)
// Fields:  byte1 (not used)
// Strings: text, text1-text4 per language (not used)
// Does:    nothing; the per-instruction tail runs.
template <> StepResult Execute<Op::Inert>(Step&) { return StepResult::Continue; }

// Instruction: Skip (27)
// Fields:  none
// Strings: none
// Does:    nothing; a run of Skip bytes is passed in one step, without the tail.
template <>
StepResult Execute<Op::Skip>(Step& step) {
  step.pc = PassSkipRun(step.script, step.pc);
  return StepResult::Moved;
}

// Instruction: Exit Installation (24)
// Fields:  none
// Strings: none
// Does:    ends the script normally (the exit handler runs next, when there is one).
template <> StepResult Execute<Op::ExitInstallation>(Step&) { return StepResult::Ended; }

// Instruction: Display Message (3)
// Fields:  style: the message box style; two-answers 0x01 opens a block
// Strings: title (expanded, 256), text (expanded, 1024), per language
// Does:    shows the box; the second answer skips the block, leaving the installation abandons.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::DisplayMessage>(Step& step) { return NotBuilt(step); }

// Instruction: If/While (12)
// Fields:  flags: condition type (bits 0-3), while 0x10, first-pass 0x20, run-marker 0x40
// Strings: variable (not expanded), operand (expanded, 256)
// Does:    tests the variable against the operand; enters the block or skips it; While loops.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::IfWhile>(Step& step) { return NotBuilt(step); }

// Instruction: Else (13)
// Fields:  none
// Strings: none
// Does:    reached when the If branch has run: skips to the matching End Block.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::Else>(Step& step) { return NotBuilt(step); }

// Instruction: End Block (8)
// Fields:  loop: 0 ends an If; nonzero ends a loop
// Strings: none
// Does:    at the end of an If nothing but the tail; at the end of a loop, back to its head.
//          The end of a loop is not built yet: it reports it and ends the run as failed.
template <>
StepResult Execute<Op::EndBlock>(Step& step) {
  if (step.insn.get(layout::end_block::kLoop) == 0) return StepResult::Continue;
  return NotBuilt(step);
}

}  // namespace vask::engine
