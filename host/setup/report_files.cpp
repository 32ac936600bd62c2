// The report's files (Win32).
#include "report_files.h"

#include <windows.h>

namespace vask::host {

namespace {

// Joins the two 32-bit halves into one count. The high half is widened before the shift, since
// shifting a 32-bit value by 32 is undefined. High 1 and low 5 give 4294967301.
std::uint64_t Ticks(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  DWORD high = 0;
  const DWORD low = GetFileSize(h, &high);
  // INVALID_FILE_SIZE can also be the low half of a real size, so GetLastError decides. A nonzero
  // high half means 4 GB or more.
  if ((low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || low > limit) {
    CloseHandle(h);
    return std::nullopt;
  }
  std::string bytes(low, '\0');
  DWORD got = 0;
  // An empty file needs no read; a short read counts as failure, so no partial content is
  // returned.
  const bool ok = low == 0 || (ReadFile(h, bytes.data(), low, &got, nullptr) && got == low);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return bytes;
}

std::string FullPathOf(const std::string& path) {
  char full[MAX_PATH];
  char* name = nullptr;
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, &name);
  // When the buffer is too small, n is the size needed, not a length written, hence the upper
  // check.
  return n > 0 && n < sizeof full ? std::string(full, n) : path;
}

std::uint64_t TimeNow() {
  FILETIME t;
  GetSystemTimeAsFileTime(&t);
  return Ticks(t);
}

std::uint64_t LastWriteTimeOf(const std::string& path) {
  // FindFirstFile rather than GetFileAttributesEx, which the first 95 family systems lack.
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(path.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  return Ticks(data.ftLastWriteTime);
}

}  // namespace vask::host
