// The end of a run: the status file for management tools, the settings broadcast, the restart
// decision and the restart programs (the rules are in completion_rules.h).
#pragma once

#include <cstdint>

namespace vask::engine {

// Writes the status file in the Windows directory: at start-up as a failure (`abnormal`), at
// shutdown with the run's outcome. Nothing before the header's settings are known, for a name that
// is empty or not a plain file name, or when the file cannot be created.
void WriteStatusFile(bool abnormal, bool succeeded);

// Shutdown's completion: the settings broadcast, the restart decision (not in a test run), the
// restart programs' files, the /Z result.
void Complete();

}  // namespace vask::engine
