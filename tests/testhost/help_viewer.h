// The help viewer's stand-in: a hidden window of the class the system's help call looks for
// ("MS_WINHELP"). Found there, a help request is handed to it instead of starting the system's
// viewer, and the host records it as {"event": "help", "file": ..., "command": N, "data": N}:
// the file and the topic the user would be shown.
#pragma once

#include "transcript.h"

namespace vask::testhost {

bool StartHelpViewer(Transcript* transcript);
void StopHelpViewer();

}  // namespace vask::testhost
