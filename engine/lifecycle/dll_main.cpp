#include <windows.h>

#include "lifecycle/engine_state.h"

namespace vask::engine {
EngineState g_engine;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD /*reason*/, LPVOID /*reserved*/) {
  vask::engine::g_engine.engineInstance = instance;
  return TRUE;
}
