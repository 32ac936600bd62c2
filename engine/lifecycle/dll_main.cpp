#include <windows.h>

#include "core/engine.h"

namespace vask::engine {
Engine g_engine;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD /*reason*/, LPVOID /*reserved*/) {
  vask::engine::g_engine.host.engineInstance = instance;
  return TRUE;
}
