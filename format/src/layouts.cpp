// The lookups over the instruction declarations of instruction_table.h.
#include "vask/format/instruction_table.h"

namespace vask::format {

std::span<const InstructionDecl> AllInstructions() { return kInstructionTable; }

}  // namespace vask::format
