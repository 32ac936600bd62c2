// The text-file line loop (the built-in f33, made for a While call): one line per call into a
// variable, optionally written back into a new copy that replaces the file at the end.
#pragma once

namespace vask::engine {

// Shutdown: loops still running (left early) close their files and delete their work files; the
// files they read stay as they were.
void CloseLineLoops();

}  // namespace vask::engine
