// Exports of the test build of the engine only (CMake target vask_engine_test): never in an
// installer. The test host reads them after VaskMain has returned, before it unloads the engine.
#include <windows.h>

#include "lifecycle/engine.h"
#include "modules/support_modules.h"

// LastErrorText of the last run: why it stopped, or "" after a run without a reported error.
extern "C" const char* WINAPI VaskTestLastErrorText() { return vask::engine::g_engine.ui.lastErrorText; }
// Loads the download module as its first use would (no instruction of this build uses it yet), so
// that tests can reach "t2" through HandleFtp and see "t1" at shutdown: 1 when it is loaded.
extern "C" int WINAPI VaskTestLoadDownloadModule() { return vask::engine::LoadDownloadModule() ? 1 : 0; }
