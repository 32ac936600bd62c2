// The handlers of the instructions, by opcode. RunScript handles Inert, Skip, Exit Installation,
// End of Script and the undefined opcodes itself; every other opcode has an entry here.
//
// A handler reads its fields at g_engine.pc (the whole instruction is known to lie inside the
// image) and returns 0 to run the per-instruction tail, -1 or -2 to end RunScript at once, or
// kPcMoved when it has moved the program counter itself (script/interpreter.h).
#pragma once

#include "script/interpreter.h"
#include "vask/format/opcodes.h"

namespace vask::engine {

extern const InstructionHandler kHandlers[vask::format::kSizeTableRows];

// For instructions this engine build does not carry: reports message 7, names the instruction in
// LastErrorText and abandons, so that a script never "succeeds" past work that was not done.
int ReportInstructionNotBuilt(std::uint8_t opcode);

}  // namespace vask::engine
