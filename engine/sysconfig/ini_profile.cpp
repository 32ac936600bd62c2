#include "sysconfig/ini_profile.h"

#include <windows.h>

#include <string>
#include <vector>

#include "log/undo_journal.h"

namespace vask::engine {
namespace {

// A profile function's whole answer, however long: `read` is asked again with a larger buffer
// while the answer fills it (less `reserve` characters, the NULs the function keeps at the end).
template <typename Read>
std::string WholeAnswer(Read read, DWORD reserve) {
  std::vector<char> buffer(1024);
  for (;;) {
    const DWORD got = read(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got + reserve < buffer.size() || buffer.size() >= (1u << 24)) return std::string(buffer.data(), got);
    buffer.resize(buffer.size() * 4);
  }
}

bool FileThere(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether `section` is one of the file's sections (an empty one too).
bool SectionThere(const char* path, const char* section) {
  const std::string names = WholeAnswer(
      [&](char* out, DWORD size) { return GetPrivateProfileSectionNamesA(out, size, path); }, 2);
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find('\0', at);
    const std::string name = names.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (lstrcmpiA(name.c_str(), section) == 0) return true;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

// The entry as it is, whole, before it is written or deleted.
void JournalEntryBefore(const char* path, const char* section, const char* key) {
  if (!UndoJournalOpen()) return;
  const bool fileThere = FileThere(path);
  const bool sectionThere = fileThere && SectionThere(path, section);
  // A default no entry can hold (a line break) tells a missing entry from an empty one.
  static constexpr char kNone[] = "\n";
  std::string value;
  if (sectionThere && key[0])
    value = WholeAnswer([&](char* out, DWORD size) { return GetPrivateProfileStringA(section, key, kNone, out, size, path); },
                        1);
  const bool existed = sectionThere && key[0] && value != kNone;
  if (!existed) value.clear();
  JournalIniValue(path, section, key, fileThere, sectionThere, existed, value.data(), value.size());
}

}  // namespace

void ReadIniValue(const char* path, const char* section, const char* key, char* out, std::size_t size) {
  if (size == 0) return;
  out[0] = 0;
  // An empty key is no key: the profile function would not read one.
  if (!key[0]) return;
  GetPrivateProfileStringA(section, key, "", out, static_cast<DWORD>(size), path);
  out[size - 1] = 0;
}

bool WriteIniValue(const char* path, const char* section, const char* key, const char* value) {
  JournalEntryBefore(path, section, key);
  return WritePrivateProfileStringA(section, key, value[0] ? value : nullptr, path) != FALSE;
}

bool DeleteIniSection(const char* path, const char* section) {
  if (!UndoJournalOpen()) return WritePrivateProfileStringA(section, nullptr, nullptr, path) != FALSE;
  const bool fileThere = FileThere(path);
  const bool sectionThere = fileThere && SectionThere(path, section);
  const std::string content =
      sectionThere ? WholeAnswer([&](char* out, DWORD size) { return GetPrivateProfileSectionA(section, out, size, path); }, 2)
                   : std::string();
  JournalIniSection(path, section, fileThere, sectionThere, content.data(), content.size());
  return WritePrivateProfileStringA(section, nullptr, nullptr, path) != FALSE;
}

}  // namespace vask::engine
