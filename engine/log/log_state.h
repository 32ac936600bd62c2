// The installation log's state for the run (one member of the Engine aggregate).
#pragma once

#include <windows.h>

#include "lifecycle/host_state.h"

namespace vask::engine {

struct LogState {
  HANDLE handle = INVALID_HANDLE_VALUE;  // the open temporary log; invalid while none is open
  bool paused = false;                   // Log Control's pause: records are not written
  char targetPath[kPathBuffer] = {};     // the final file, expanded only when the log is closed
  char tempPath[kPathBuffer] = {};       // the temporary file the records go to
};

}  // namespace vask::engine
