// A stand-in 3-D controls library for the tests, built twice (vaskctl3d95.dll and vaskctl3dnt.dll,
// told apart by VASK_CTL3D_TAG): every entry point records its call. Ctl3dRegister fails with
// VASK_CTL3D_REGISTER_FAILS=1.
#include <windows.h>

#include <cstdint>

#include "module_log.h"

namespace {

using vask::testmodules::LogLine;

// Narrowed to match %lx; on 64-bit Windows, unsigned long has 32 bits and the upper half is
// dropped.
unsigned long Value(const void* p) { return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

extern "C" BOOL WINAPI Ctl3dRegister(HINSTANCE instance) {
  const bool fails = vask::testmodules::EnvironmentSet("VASK_CTL3D_REGISTER_FAILS");
  // The tag is joined to its neighbours as adjacent string literals, so the macro must expand to a
  // quoted string. host=1 means the caller passed the handle of the process's executable. The line
  // is written before the result is returned, so a failing registration is logged too.
  LogLine("ctl3d-" VASK_CTL3D_TAG " Ctl3dRegister instance=0x%lx host=%d", Value(instance),
          instance == GetModuleHandleA(nullptr) ? 1 : 0);
  return fails ? FALSE : TRUE;
}

extern "C" BOOL WINAPI Ctl3dUnregister(HINSTANCE instance) {
  LogLine("ctl3d-" VASK_CTL3D_TAG " Ctl3dUnregister instance=0x%lx host=%d", Value(instance),
          instance == GetModuleHandleA(nullptr) ? 1 : 0);
  return TRUE;
}

extern "C" BOOL WINAPI Ctl3dAutoSubclass(HINSTANCE instance) {
  LogLine("ctl3d-" VASK_CTL3D_TAG " Ctl3dAutoSubclass instance=0x%lx", Value(instance));
  return TRUE;
}

// Forwards to the default window procedure and writes no log line.
extern "C" LRESULT WINAPI Ctl3dDlgFramePaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Reports success without touching the dialog, which keeps its ordinary look.
extern "C" BOOL WINAPI Ctl3dSubclassDlgEx(HWND dialog, DWORD flags) {
  LogLine("ctl3d-" VASK_CTL3D_TAG " Ctl3dSubclassDlgEx dialog=0x%lx flags=0x%lx", Value(dialog),
          static_cast<unsigned long>(flags));
  return TRUE;
}

// Thread notifications are ignored. Returning TRUE on attach lets the load succeed.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) vask::testmodules::LogAttach("ctl3d-" VASK_CTL3D_TAG, instance);
  if (reason == DLL_PROCESS_DETACH) vask::testmodules::LogDetach("ctl3d-" VASK_CTL3D_TAG, reserved);
  return TRUE;
}
