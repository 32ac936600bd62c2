#include "files/find_entry.h"

#include <cstring>
#include <string>

#include "files/volume_rules.h"

namespace vask::engine {
namespace {

void Take(FindEntry& entry) {
  std::strncpy(entry.name, entry.data.cFileName, sizeof entry.name - 1);
  entry.name[sizeof entry.name - 1] = 0;
  entry.attributes = entry.data.dwFileAttributes;
}

}  // namespace

int FindEntryFirst(const char* pattern, int mode, FindEntry& entry) {
  FindEntryEnd(entry);
  entry.name[0] = 0;
  entry.attributes = 0;
  if (mode == kFindVolumeLabel) {
    const std::string root = VolumeRootOf(pattern);
    char label[33] = {};
    if (!GetVolumeInformationA(root.empty() ? nullptr : root.c_str(), label, sizeof label, nullptr, nullptr,
                               nullptr, nullptr, 0))
      label[0] = 0;
    label[32] = 0;
    const std::string name = LabelAsEntryName(label);
    std::memcpy(entry.name, name.c_str(), name.size() + 1);
    return 0;
  }
  entry.search = FindFirstFileA(pattern, &entry.data);
  if (entry.search == INVALID_HANDLE_VALUE) return 1;
  Take(entry);
  return 0;
}

int FindEntryNext(FindEntry& entry) {
  if (entry.search == INVALID_HANDLE_VALUE || !FindNextFileA(entry.search, &entry.data)) return 1;
  Take(entry);
  return 0;
}

void FindEntryEnd(FindEntry& entry) {
  if (entry.search != INVALID_HANDLE_VALUE) FindClose(entry.search);
  entry.search = INVALID_HANDLE_VALUE;
}

}  // namespace vask::engine
