/*
 * Renames an entry within its directory: RenamedPath derives both names from the full path, and
 * the current directory is changed just around the move.
 */
#include "files/rename_entry.h"

#include <windows.h>

#include <string>

#include "core/host_state.h"
#include "files/path_joins.h"

namespace vask::engine {

bool RenameEntry(const char* path, const char* newName) {
  if (!path[0]) return false;
  char full[kPathBuffer];
  char* name = nullptr;
  const DWORD n = GetFullPathNameA(path, sizeof full, full, &name);
  if (n == 0 || n >= sizeof full) return false;
  std::string from;
  const auto to = RenamedPath(full, newName, &from);
  if (!to) return false;

  char current[MAX_PATH];
  const DWORD c = GetCurrentDirectoryA(sizeof current, current);
  // A result of the buffer's size or more is the room needed, not a path, so there is nothing to
  // return to.
  const bool back = c != 0 && c < sizeof current;
  SetCurrentDirectoryA("\\");
  const bool renamed = MoveFileA(from.c_str(), to->c_str()) != 0;
  if (back) SetCurrentDirectoryA(current);
  return renamed;
}

}  // namespace vask::engine
