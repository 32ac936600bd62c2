// The handler table, one entry per row of the size table, derived from the instruction
// declarations: an entry is null only for an undefined opcode.
#pragma once

#include <array>

#include "stream/step.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

extern const std::array<InstructionHandler, vask::format::kSizeTableRows> kHandlers;

}  // namespace vask::engine
