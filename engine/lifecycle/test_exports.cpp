// Exports of the test build of the engine only (CMake target vask_engine_test): never in an
// installer. The test host reads them after VaskMain has returned, before it unloads the engine.
#include <windows.h>

#include "lifecycle/engine.h"

// LastErrorText of the last run: why it stopped, or "" after a run without a reported error.
extern "C" const char* WINAPI VaskTestLastErrorText() { return vask::engine::g_engine.ui.lastErrorText; }
