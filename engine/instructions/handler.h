// The instruction handlers. Every instruction that this build carries (format/instruction_table.h)
// has exactly one: an explicit specialization of Execute, declared in its family's header and defined in the
// family's file beside it, each opening with a fixed-form comment:
//
//   // Instruction: <name> (<opcode>)
//   // Fields:  the fixed fields it reads, with their flags by name (their values are in the row)
//   // Strings: its strings in stream order
//   // Does:    what it does with them
//
// The dispatch table (instructions/dispatch.cpp) is derived from the declarations, so a carried
// instruction without a handler does not link, and two handlers for one instruction do not link
// either; a row marked NotBuilt goes to NotBuilt below and has no handler.
// A handler reads its instruction through step.insn only: its fields by the layout:: constants
// derived from its row, its strings by name (step.insn.String("path")); in the test engine a read
// of anything its row does not declare is an internal error. See stream/step.h for its results.
#pragma once

#include "stream/step.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

template <vask::format::Op op>
StepResult Execute(Step& step);

// For the declared instructions this engine build does not carry: shows that the instruction is
// not supported (naming it, also in LastErrorText) and abandons, so that a script never appears
// to succeed on work not done.
StepResult NotBuilt(Step& step);

}  // namespace vask::engine
