#include "files/temp_names.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "files/file_missing.h"
#include "files/temp_name_rules.h"

namespace vask::engine {

bool MakeTempName(char* out, const char* beside) {
  out[0] = 0;
  // Every four-digit number taken means the directory is full of them: give up rather than loop.
  for (unsigned tries = 0; tries <= 0xFFFF; ++tries) {
    const std::string name = TempNameBeside(beside, g_engine.files.tempNameCounter++, kPathBuffer);
    if (name.empty()) return false;
    if (FileMissing(name.c_str())) {
      std::memcpy(out, name.c_str(), name.size() + 1);
      return true;
    }
  }
  return false;
}

bool NextTempName(char* out, const char* beside) {
  out[0] = 0;
  const std::string name = TempNameBeside(beside, g_engine.files.tempNameCounter++, kPathBuffer);
  if (name.empty()) return false;
  std::memcpy(out, name.c_str(), name.size() + 1);
  return true;
}

HANDLE CreateTempFile(char* path) {
  // As MakeTempName: every four-digit number taken means the directory is full of them.
  for (unsigned tries = 0; tries <= 0xFFFF; ++tries) {
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    // Someone else's file (or directory) of that name is left alone.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
    char next[kPathBuffer];
    if (!NextTempName(next, path)) return INVALID_HANDLE_VALUE;
    std::strcpy(path, next);
  }
  return INVALID_HANDLE_VALUE;
}

bool SystemTempFile(char* out, const char* prefix) {
  out[0] = 0;
  char directory[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof directory, directory);
  if (n == 0 || n >= sizeof directory) return false;
  char name[MAX_PATH];
  if (GetTempFileNameA(directory, prefix, 0, name) == 0) return false;
  if (std::strlen(name) >= static_cast<std::size_t>(kPathBuffer)) {
    DeleteFileA(name);
    return false;
  }
  std::strcpy(out, name);
  return true;
}

}  // namespace vask::engine
