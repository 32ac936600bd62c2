// What installing files keeps between instructions and within one. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/host_state.h"

namespace vask::engine {

struct InstallState {
  // For one instruction (the interpreter clears them before each): the user answered Ignore to a
  // file in use, or the file was left as it was (not replaced and not scheduled for the restart).
  bool ignoredInUse = false;
  bool notReplaced = false;
  // The data package whose copy (the companion data file) is on disk: only after it was fetched
  // and its identifier checked; -1 for none.
  std::int16_t cachedPackage = -1;
  char packageFile[kPathBuffer] = {};  // "NPL" in the temporary directory, deleted at shutdown
  // Short paths of the installed files to register at the normal end; it grows as needed.
  std::vector<std::string> selfRegisterQueue;
};

}  // namespace vask::engine
