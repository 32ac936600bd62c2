// The references printed by `vaskc --instructions` and `vaskc --built-ins`, straight from the
// instruction and built-in tables.
#pragma once

#include <string>

namespace vask::tools {

std::string InstructionReference();
std::string BuiltInReference();

}  // namespace vask::tools
