// The predefined variables, filled once the header is read: slot 2 ("%%"), the directories WIN,
// SYS, SYS32, TEMP and INST in slots 3 to 7 (each confirmed by the user in the /M mode), FONTS
// and DISK_NUMBER.
#pragma once

#include "stream/step.h"
#include "variables/predefined_rules.h"

namespace vask::engine {

// Continue, or Abandoned when the user cancelled a directory prompt (userLeft is then set, and the
// directories confirmed before it keep their new values).
StepResult CreatePredefinedVariables();

// The /M prompt for one directory: the path dialog with the directory's value; the answer becomes
// the variable's value and its directories are made. False when the user left. The dialogs stand
// above this folder, so the path dialog's folder defines it (ui/directory_prompt.cpp).
bool AskDirectory(const PredefinedDirectory& d);

}  // namespace vask::engine
