// What the end of the run needs to know besides the settings-changed flag (SysconfigState):
// whether a restart program must be installed, the Windows directory the run started with, and
// VaskMain's out-parameters.
#pragma once

#include <windows.h>

#include "core/host_state.h"

namespace vask::engine {

struct CompletionState {
  // Set when a file in use was queued in the restart batch file on a platform that is neither the
  // Windows 95 family nor Windows NT: the restart program for those platforms is installed.
  bool restartProgramMark = false;
  // WIN as start-up left it (with the /M answer), taken at the first status write: the status file
  // and the restart program stay there even when a DDE client changes WIN later.
  char windowsDirectory[kPathBuffer] = {};
  // VaskMain's out-parameters (the host's buffers, kRestartProgramBytes and kRestartArgumentsBytes).
  DWORD* outAction = nullptr;
  char* restartProgram = nullptr;
  char* restartArguments = nullptr;
};

}  // namespace vask::engine
