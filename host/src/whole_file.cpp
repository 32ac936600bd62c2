/*
 * Replaces a file's content by writing the bytes to a temporary file beside it and moving that
 * over the target, so a failed write leaves the old content in place.
 */
#include "vask/host/whole_file.h"

#include <windows.h>

namespace vask::host {

bool WriteFileWhole(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp" + std::to_string(GetCurrentProcessId());
  HANDLE h = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool written = bytes.empty() || (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
                                         put == bytes.size());
  // A failed close counts as a failed write. The target has not been touched yet, so removing the
  // temporary is enough.
  const bool closed = CloseHandle(h) != 0;
  if (!written || !closed) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  // The 95 family has no MoveFileEx: the old file goes first.
  if (GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
    DeleteFileA(path.c_str());
    if (MoveFileA(temporary.c_str(), path.c_str())) return true;
  }
  DeleteFileA(temporary.c_str());
  return false;
}

}  // namespace vask::host
