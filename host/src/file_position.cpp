#include "vask/host/file_position.h"

namespace vask::host {

namespace {

// SetFilePointer's result is ambiguous: INVALID_SET_FILE_POINTER is also the low half of a valid
// position, so only the last error tells.
bool Move(HANDLE file, std::int64_t distance, DWORD origin, std::uint64_t* position) {
  LONG high = static_cast<LONG>(distance >> 32);
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(distance & 0xFFFFFFFF), &high, origin);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
  if (position) *position = (static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | low;
  return true;
}

}  // namespace

bool SeekFile(HANDLE file, std::uint64_t offset, DWORD origin) {
  return Move(file, static_cast<std::int64_t>(offset), origin, nullptr);
}

bool FilePosition(HANDLE file, std::uint64_t& position) { return Move(file, 0, FILE_CURRENT, &position); }

bool FileSize(HANDLE file, std::uint64_t& size) {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  size = (static_cast<std::uint64_t>(high) << 32) | low;
  return true;
}

}  // namespace vask::host
