// The installation log.
#include "instructions/log.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Add Log Text (28)
// Fields:  none
// Strings: text
// Does:    writes the expanded text to the installation log as it stands, without a line end.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::AddLogText>(Step& step) { return NotBuilt(step); }

// Instruction: Log Control (30)
// Fields:  mode: 0 resume, 1 pause, other: new log
// Strings: path
// Does:    pauses or resumes the log, or delivers it and starts a new one for path.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::LogControl>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
