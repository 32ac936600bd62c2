// Reading the ScriptHeader into the engine's state: settings, the language choice, the window
// title and the MessageTable. Leaves the program counter at the first instruction.
#pragma once

namespace vask::engine {

// 0, or -2 when the run is to end as abandoned: the header is damaged (reported as "Internal
// Error") or the user cancelled the language dialog (g_engine.userLeft set).
int ParseScriptHeader();

// Frees the MessageTable (shutdown) and withdraws it from the host.
void FreeMessageTable();

}  // namespace vask::engine
