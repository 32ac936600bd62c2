// Calling functions of extension libraries and the built-ins.
#include "instructions/call.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Call Function (9)
// Fields:  flags: form (0 call, 1 call or abandon, 2 If, 3 While), close-progress 0x04, built-in 0x08, first-pass 0x10, run-marker 0x20
// Strings: library, function, parameters (per language)
// Does:    calls the function with a DllCallInfo block; forms 2 and 3 open a block or a loop driven by its result.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::CallFunction>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
