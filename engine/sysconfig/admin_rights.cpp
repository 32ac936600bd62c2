/*
 * Answers yes at once outside NT, and on NT asks the IsAdmin export of the library that the script
 * named.
 */
#include "sysconfig/admin_rights.h"

#include <windows.h>

#include "lifecycle/engine.h"
#include "variables/variables.h"

namespace vask::engine {

bool UserHasAdministratorRights() {
  if (!g_engine.host.platform.windowsNT) return true;
  char name[kPathBuffer];
  GetVariable("V32INST_PATH_", name);
  if (name[0] == 0) return false;  // nothing placed: "%TEMP%\" alone names no library
  char path[kPathBuffer];
  Expand(path, "%TEMP%\\%V32INST_PATH_%", sizeof path);
  const HMODULE library = LoadLibraryA(path);
  if (!library) return false;
  using IsAdminFn = int(WINAPI*)();
  const auto isAdmin = reinterpret_cast<IsAdminFn>(reinterpret_cast<void*>(GetProcAddress(library, "IsAdmin")));
  const bool admin = isAdmin && isAdmin() != 0;
  // Released only after the answer is taken, since isAdmin points into the library; the call must
  // not move below this line.
  FreeLibrary(library);
  return admin;
}

}  // namespace vask::engine
