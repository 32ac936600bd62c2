// What the installation log and the status file both take from the run: the header's status
// strings and the local time.
#pragma once

#include "vask/format/dos_time.h"

namespace vask::engine {

// The header's status string `index` (kStatusFileName ... kStatusMif), "" when absent.
const char* StatusField(int index);

// The local date and time now.
vask::format::CivilTime LocalNow();

}  // namespace vask::engine
