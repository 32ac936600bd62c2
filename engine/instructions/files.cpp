// Deleting, creating, naming and renaming files and directories.
#include "instructions/files.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Delete File (11)
// Fields:  deleteFlags: run-in-test 0x01, remove-directories 0x04, subdirectories 0x08
// Strings: path
// Does:    deletes the file or the files matching the pattern, with directories and subdirectories as the flags say.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::DeleteFile>(Step& step) { return NotBuilt(step); }

// Instruction: Create Directory (17)
// Fields:  none
// Strings: path
// Does:    creates every directory of the path before its last backslash, logging each one made.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::CreateDirectory>(Step& step) { return NotBuilt(step); }

// Instruction: Get Temporary File Name (22)
// Fields:  none
// Strings: variable
// Does:    creates a temporary file, names it in the variable and deletes it at shutdown.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::GetTempFileName>(Step& step) { return NotBuilt(step); }

// Instruction: Rename File (29)
// Fields:  none
// Strings: path, newName
// Does:    renames the file or directory to newName in the same directory.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::RenameFile>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
