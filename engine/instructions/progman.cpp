// Program Manager groups and items.
#include "instructions/progman.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Program Manager Command (4)
// Fields:  flags: common-group 0x01, group-suffix 0x02
// Strings: command (per language)
// Does:    sends the expanded command to Program Manager over DDE, with the group suffix the flags ask for.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::ProgramManagerCommand>(Step& step) { return NotBuilt(step); }

// Instruction: Open Program Manager (15)
// Fields:  none
// Strings: none
// Does:    opens the DDE conversation with Program Manager for the commands that follow.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::OpenProgramManager>(Step& step) { return NotBuilt(step); }

// Instruction: Close Program Manager (16)
// Fields:  none
// Strings: none
// Does:    ends the Program Manager conversation.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::CloseProgramManager>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
