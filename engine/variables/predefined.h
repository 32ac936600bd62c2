// The predefined variables, filled once the header is read: slot 2 ("%%"), the directories WIN,
// SYS, SYS32, TEMP and INST in slots 3 to 7 (each confirmed by the user in the /M mode), FONTS
// and DISK_NUMBER.
#pragma once

#include "script/step.h"

namespace vask::engine {

// Continue, or Abandoned when the user cancelled a directory prompt (userLeft is then set, and the
// directories confirmed before it keep their new values).
StepResult CreatePredefinedVariables();

}  // namespace vask::engine
