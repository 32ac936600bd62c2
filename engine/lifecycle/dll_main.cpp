#include <windows.h>

#include "core/engine.h"

namespace vask::engine {
namespace {
// The engine's state is built when the DLL loads instead of being stored in it: most of it starts
// as zeros, but the few members that start otherwise would make a constant initializer store all of
// it (28 KB) in the image's data.
[[gnu::noinline]] Engine FreshEngine() { return Engine{}; }
}  // namespace
Engine g_engine = FreshEngine();
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD /*reason*/, LPVOID /*reserved*/) {
  vask::engine::g_engine.host.engineInstance = instance;
  return TRUE;
}
