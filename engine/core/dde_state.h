// What the VaskInst DDE service keeps for the run: the DDEML instance and the service's name.
#pragma once

#include <windows.h>

#include <ddeml.h>

namespace vask::engine {

struct DdeState {
  DWORD instance = 0;      // 0: DDE is not running
  HSZ service = nullptr;   // "VaskInst", registered while not null
};

}  // namespace vask::engine
