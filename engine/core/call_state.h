// What calls into functions keep for the run: the two DllCallInfo blocks that called functions
// receive, the expanded parameter string of the current call, and the startup-file backup mask.
#pragma once

#include <cstdint>

#include "vask/format/dll_call_info.h"

namespace vask::engine {

struct CallState {
  vask::format::DllCallInfo44 small{};
  vask::format::DllCallInfo52 large{};
  char parameters[vask::format::kParameterStringSize] = {};
  // Bits 1 AUTOEXEC.BAT, 2 CONFIG.SYS, 4 SYSTEM.INI already backed up in this run; never cleared.
  std::uint16_t startupFileBackupMask = 0;
  // Set by a built-in that reported a failure the run cannot go on from, whatever the form of its
  // Call Function (an If form would otherwise take the failure for "true"); taken by the call.
  bool abandonRun = false;
};

}  // namespace vask::engine
