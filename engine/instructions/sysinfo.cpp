// System information into variables.
#include "instructions/sysinfo.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Get System Information (21)
// Fields:  item
// Strings: variable, argument
// Does:    stores the item (dates, versions, memory, drives, owner, paths, ...) in the variable.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::GetSystemInformation>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
