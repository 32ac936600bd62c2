// Running programs.
#include "instructions/execute.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Execute Program (7)
// Fields:  flags: maximized 0x01, wait 0x02, minimized 0x04
// Strings: program, parameters, directory
// Does:    starts the program (or opens the document) in the directory with the show mode, and with wait keeps the screen alive until it ends.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::ExecuteProgram>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
