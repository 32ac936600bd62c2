#include "files/paths.h"

#include <windows.h>

#include "core/host_state.h"
#include "files/find_entry.h"
#include "files/path_forms.h"

namespace vask::engine {
namespace {

// The current directory as the file functions give it: already in the ANSI character set (a
// second OEM-to-ANSI conversion would change every character outside ASCII).
std::string CurrentDirectory() {
  char buffer[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

void Convert(char* path, PathForm form) { ConvertPathForm(path, kPathBuffer, form, CurrentDirectory(), LookUpEntry); }

}  // namespace

bool LookUpEntry(const std::string& path, FoundEntry& entry) {
  FindEntry found;
  if (FindEntryFirst(path.c_str(), 0, found) != 0) return false;
  FindEntryEnd(found);
  entry.longName = found.name;
  entry.shortName = found.data.cAlternateFileName;
  return true;
}

void ShortPath(char* path) { Convert(path, PathForm::Short); }
void LongPath(char* path) { Convert(path, PathForm::Long); }

}  // namespace vask::engine
