#include "install/delete_guard.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "install/guard_rules.h"
#include "install/path_joins.h"
#include "install/paths.h"
#include "lifecycle/host_state.h"
#include "variables/variables.h"

namespace vask::engine {
namespace {

// The full path of `path` (relative parts resolved against the current directory, "." and ".."
// removed, slashes made backslashes), its existing components in their long form, upper case,
// ending in a backslash. Empty when it cannot be made or does not fit.
std::string Normalised(const char* path) {
  if (!path[0]) return {};
  char full[kPathBuffer];
  char* name = nullptr;
  const DWORD n = GetFullPathNameA(path, sizeof full, full, &name);
  if (n == 0 || n >= sizeof full) return {};
  LongPath(full);
  CharUpperA(full);
  return WithTrailingBackslash(full);
}

std::string NormalisedVariable(const char* variable) {
  char value[kPathBuffer];
  GetVariable(variable, value);
  return Normalised(value);
}

std::string NormalisedSystem(UINT(WINAPI* query)(LPSTR, UINT)) {
  char directory[kPathBuffer];
  const UINT n = query(directory, sizeof directory);
  return n == 0 || n >= sizeof directory ? std::string() : Normalised(directory);
}

}  // namespace

bool GuardRefuses(const char* pattern) {
  const PatternParts parts = SplitPattern(pattern);
  // The script's WIN and SYS first; the system's own directories too, whatever the script set.
  const std::vector<std::string> guarded = {NormalisedVariable("WIN"), NormalisedVariable("SYS"),
                                            NormalisedVariable("SYS32"), NormalisedSystem(GetWindowsDirectoryA),
                                            NormalisedSystem(GetSystemDirectoryA)};
  return JudgeDirectory(Normalised(parts.directory.c_str()), guarded) != GuardVerdict::Allowed;
}

}  // namespace vask::engine
