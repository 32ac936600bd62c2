/*
 * Moves whole files between disk and a std::string, opening and closing a Win32 handle within each
 * call.
 */
#include "file_bytes.h"

#include <windows.h>

namespace vask::uninstall {

bool ReadFileBytes(const std::string& path, std::string& out) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  out.clear();
  char buffer[16384];
  DWORD got = 0;
  // ReadFile succeeds with zero bytes at the end of the file, so ok stays true there and turns
  // false on a read error.
  bool ok = true;
  while ((ok = ReadFile(h, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) out.append(buffer, got);
  CloseHandle(h);
  return ok;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes, bool append) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // OPEN_ALWAYS leaves the pointer at the start, so without this an append would overwrite the old
  // content.
  if (append) SetFilePointer(h, 0, nullptr, FILE_END);
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  if (append) FlushFileBuffers(h);
  CloseHandle(h);
  return ok;
}

}  // namespace vask::uninstall
