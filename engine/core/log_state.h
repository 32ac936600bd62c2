// The installation log's state for the run (one member of the Engine aggregate).
#pragma once

#include <windows.h>

#include "core/host_state.h"

namespace vask::engine {

struct LogState {
  HANDLE handle = INVALID_HANDLE_VALUE;  // the open temporary log; invalid while none is open
  bool paused = false;                   // Log Control's pause: records are not written
  // The final file. The header's log name may refer to variables and is expanded when the log is
  // closed; a path taken from an installed file or a Log Control instruction is stored expanded
  // already and must not be expanded again (a literal '%' in it would name another file).
  char targetPath[kPathBuffer] = {};
  bool targetExpanded = false;
  char tempPath[kPathBuffer] = {};       // the temporary file the records go to
  // The log's length after its start records, and before the records that only frame the run
  // (the unsuccessful end, the user rights): more between them means the run recorded something.
  DWORD startLength = 0;
  DWORD contentLength = 0;
  bool contentMeasured = false;
};

}  // namespace vask::engine
