#include "sysconfig/ini_profile.h"

#include <windows.h>

namespace vask::engine {

void ReadIniValue(const char* path, const char* section, const char* key, char* out, std::size_t size) {
  if (size == 0) return;
  out[0] = 0;
  // An empty key is no key: the profile function would not read one.
  if (!key[0]) return;
  GetPrivateProfileStringA(section, key, "", out, static_cast<DWORD>(size), path);
  out[size - 1] = 0;
}

bool WriteIniValue(const char* path, const char* section, const char* key, const char* value) {
  return WritePrivateProfileStringA(section, key, value[0] ? value : nullptr, path) != FALSE;
}

bool DeleteIniSection(const char* path, const char* section) {
  return WritePrivateProfileStringA(section, nullptr, nullptr, path) != FALSE;
}

}  // namespace vask::engine
