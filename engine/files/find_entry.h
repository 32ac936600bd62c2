// Directory searches (FindEntryFirst, FindEntryNext, FindEntryEnd), with the volume-label mode.
#pragma once

#include <windows.h>

namespace vask::engine {

inline constexpr int kFindVolumeLabel = 8;

struct FindEntry {
  char name[256] = {};  // the long name (or, in volume-label mode, the label)
  DWORD attributes = 0;
  HANDLE search = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA data = {};  // the platform's whole find data: the short name is in it too
};

// Mode 8: `entry.name` becomes the label of the volume holding `pattern` (empty when it cannot be
// read) and no search stays open; the result is always 0. Any other mode searches for `pattern`
// (the mode filters nothing): 0 when an entry was found, 1 when none.
int FindEntryFirst(const char* pattern, int mode, FindEntry& entry);
// 0 and the next entry, or 1 when there are no more.
int FindEntryNext(FindEntry& entry);
// Closes the search when one is open.
void FindEntryEnd(FindEntry& entry);

}  // namespace vask::engine
