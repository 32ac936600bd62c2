// Block structure of the instruction stream: which instructions open a block (and whether it is a
// loop) and which close one. The engine's skips and loops, the compiler's nesting checks and the
// disassembler's indentation all read it here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vask/format/instruction.h"

namespace vask::format {

enum class BlockOpening : std::uint8_t {
  None,   // not a block opener
  Block,  // If, two-answer Display Message, Call Function of the If form
  Loop,   // While, Call Function of the While form
};

// What the instruction whose bytes start at `insn` opens. `available` bytes may be read (at least
// the opcode and byte 1 are needed; with fewer the instruction opens nothing).
BlockOpening OpensBlock(const std::uint8_t* insn, std::size_t available);
BlockOpening OpensBlock(const Instruction& in);

// End Block closes the innermost block; Else divides it. An End Block whose byte 1 is nonzero
// closes a loop (`available` as above; too few bytes close no loop).
bool ClosesBlock(std::uint8_t opcode);
bool EndsLoop(const std::uint8_t* insn, std::size_t available);

}  // namespace vask::format
