// The instruction reference printed by `vaskc --instructions`, straight from the instruction table.
#pragma once

#include <string>

namespace vask::tools {

std::string InstructionReference();

}  // namespace vask::tools
