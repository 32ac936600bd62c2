// Install File and Install File From Source: one file from the archive, a data package, the
// machine or an address, or every file a wildcard pattern finds.
#pragma once

#include "vask/format/instruction_view.h"

namespace vask::engine {

// Results of the operations below, as the interpreter's handler turns them into a step.
inline constexpr int kInstallGoOn = 0;
inline constexpr int kInstallAbandon = -2;

// Runs the instruction `running`: one file, or with a wildcard source every file it finds.
int RunInstallFile(const vask::format::InstructionView& running);

// Before every instruction: the marks of the previous one's file in use are cleared.
void ClearInstructionMarks();

}  // namespace vask::engine
