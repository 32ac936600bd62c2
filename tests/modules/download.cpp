// vaskdownload.dll: a download module for the tests. "t1" and "t2" record their arguments; "t2"
// returns 5000 + a + b + c, so that a test sees that HandleFtp handed its arguments through.
#include <windows.h>

#include <cstdint>

#include "module_log.h"

namespace {

unsigned long Value(const volatile void* p) {
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(const_cast<const void*>(p)));
}

}  // namespace

extern "C" std::int32_t WINAPI t1(volatile std::uint32_t* cancel, const char* source, const char* destination,
                                  HWND window, volatile std::uint32_t* bytesDone, std::uint32_t count,
                                  std::uint32_t size, std::uint32_t date, std::uint32_t time) {
  vask::testmodules::LogLine(
      "download t1 cancel=0x%lx source=0x%lx destination=0x%lx window=0x%lx windowValid=%d bytesDone=0x%lx "
      "count=%lu size=%lu date=%lu time=%lu",
      Value(cancel), Value(source), Value(destination), Value(window), IsWindow(window) ? 1 : 0, Value(bytesDone),
      static_cast<unsigned long>(count), static_cast<unsigned long>(size), static_cast<unsigned long>(date),
      static_cast<unsigned long>(time));
  return 0;
}

extern "C" std::int32_t WINAPI t2(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  vask::testmodules::LogLine("download t2 a=%lu b=%lu c=%lu", static_cast<unsigned long>(a),
                             static_cast<unsigned long>(b), static_cast<unsigned long>(c));
  return static_cast<std::int32_t>(5000 + a + b + c);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) vask::testmodules::LogAttach("download", instance);
  if (reason == DLL_PROCESS_DETACH) vask::testmodules::LogDetach("download", reserved);
  return TRUE;
}
