// Reading the ScriptHeader into the engine's state: settings, the language choice, the window
// title and the MessageTable. Leaves the program counter at the first instruction.
#pragma once

#include "stream/step.h"

namespace vask::engine {

// Continue, or Abandoned when the run is to end: the header is damaged (reported as "Internal
// Error") or the user cancelled the language dialog or a /M directory prompt (the host state's
// userLeft set).
StepResult ParseScriptHeader();

// Frees the MessageTable (shutdown) and withdraws it from the host.
void FreeMessageTable();

}  // namespace vask::engine
