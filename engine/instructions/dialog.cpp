// Custom dialog sets.
#include "instructions/dialog.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Custom Dialog (20)
// Fields:  start, end, size of the stored dialog set
// Strings: conditionVariable, conditionValue
// Does:    shows the dialog set (when the condition variable equals the value, or always) and stores its answers in variables.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::CustomDialog>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
