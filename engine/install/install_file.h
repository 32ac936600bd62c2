// Install File and Install File From Source: one file from the archive, a data package, the
// machine or an address, or every file a wildcard pattern finds.
#pragma once

#include "install/install_step.h"
#include "vask/format/instruction_view.h"

namespace vask::engine {

// Runs the instruction `running`: one file, or with a wildcard source every file it finds.
// kGoOn or kAbandon: a file stopped part way goes on, and the run's cancel or error ends the run
// after the instruction.
InstallStep RunInstallFile(const vask::format::InstructionView& running);

// Before every instruction: the marks of the previous one's file in use are cleared.
void ClearInstructionMarks();

}  // namespace vask::engine
