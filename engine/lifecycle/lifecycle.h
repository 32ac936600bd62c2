// VaskMain's phases: start-up, the run, shutdown.
#pragma once

#include <windows.h>

#include "vask/format/host_params.h"

namespace vask::engine {

enum class StartUpResult {
  Run,         // go on with the script
  Finished,    // the run's work is done without the run loop (extraction); it ended normally
  Abandoned,   // the run ends as abandoned without running an instruction; shutdown runs
  ReturnNow,   // a support item failed: VaskMain returns 0 at once, without shutdown
};

StartUpResult StartUp(vask::format::HostParams* params, const char* commandLine, DWORD* outAction);

// Runs the shutdown steps for a run that succeeded or not and returns VaskMain's result, the quit
// code of the host's window.
int ShutDown(bool success, std::uint32_t runOutcome);

// Frees what start-up allocated, for the early return.
void FreeEngineBuffers();

}  // namespace vask::engine
