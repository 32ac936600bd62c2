#include "files/replace_in_one_step.h"

#include <windows.h>

#include "core/engine.h"
#include "files/temp_names.h"

namespace vask::engine {

bool ReplaceInOneStep(const char* from, const char* to, bool mayExist) {
  // A plain rename fails when the name exists after all; then the full replacement runs.
  if (!mayExist && MoveFileA(from, to)) return true;
  const DWORD attributes = GetFileAttributesA(to);
  if (attributes == INVALID_FILE_ATTRIBUTES) return MoveFileA(from, to) != 0;
  SetFileAttributesA(to, FILE_ATTRIBUTE_NORMAL);
  bool done = false;
  if (g_engine.host.platform.windowsNT) {
    // A support file of a test run comes from the temporary directory, maybe on another volume.
    done = MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
  } else {
    // No one-step replacement: the old file steps aside and comes back if the new one cannot take
    // its place, so that one of them is always there.
    char aside[kPathBuffer];
    if (MakeTempName(aside, to) && MoveFileA(to, aside)) {
      if (MoveFileA(from, to)) {
        done = true;
        DeleteFileA(aside);
      } else {
        MoveFileA(aside, to);
      }
    }
  }
  if (!done) SetFileAttributesA(to, attributes);
  return done;
}

}  // namespace vask::engine
