// The installation log's state for the run (one member of the Engine aggregate).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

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
  // The last log closed: the final file it was delivered to, or the temporary log kept when it
  // could not be; "" when none was closed or it was discarded.
  char deliveredPath[kPathBuffer] = {};
};

// The undo journal beside the open log (log/undo_journal.h): one handle, the entries not written
// out yet, and the uninstall entry that gets the seal.
struct JournalState {
  HANDLE handle = INVALID_HANDLE_VALUE;  // the run's journal beside the temporary log
  char path[kPathBuffer] = {};
  std::vector<std::uint8_t> pending;     // entries noted, written out before the change is made
  std::vector<std::uint8_t> piece;       // a read buffer for file checksums
  std::uint32_t sealRoot = 0;            // the uninstall entry's predefined key; 0: none
  std::string sealKey;
};

}  // namespace vask::engine
