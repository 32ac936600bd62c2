// vaskhook.dll: a hook module for the tests; "f1" records its call and accepts the file.
#include <windows.h>

#include <cstdint>

#include "module_log.h"

extern "C" std::int32_t WINAPI f1(char* temporaryPath, const char* argument, char* path, const char* const* /*messages*/,
                                  char* /*errorText*/) {
  vask::testmodules::LogLine("hook f1 temporary=%s argument=%s path=%s", temporaryPath ? temporaryPath : "",
                             argument ? argument : "", path ? path : "");
  return 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) vask::testmodules::LogAttach("hook", instance);
  if (reason == DLL_PROCESS_DETACH) vask::testmodules::LogDetach("hook", reserved);
  return TRUE;
}
