// vaskdownload.dll: a download module for the tests. "t1" and "t2" record their arguments; "t2"
// returns 5000 + a + b + c, so that a test sees that HandleFtp handed its arguments through.
//
// "t1" fetches from the local disk: "http://local/PATH" and "ftp://local/PATH" name the file PATH,
// and a source without "://" (a data package's name) is the file of that name in the directory
// %VASK_DOWNLOAD_DIR%. The file is copied in pieces of 4,096 bytes into the destination, advancing
// bytesDone by at most `size` in all and stopping (the destination deleted) when cancel is set; a
// nonzero date or time stamps the destination (MS-DOS form, local time). Results: 0 fetched, -2 an
// address of another host, -3 the file cannot be read, -4 the destination cannot be written, -5
// cancelled. Each fetch is recorded as "download fetch source=... destination=... result=N".
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "module_log.h"

namespace {

constexpr std::int32_t kOtherHost = -2;
constexpr std::int32_t kUnreadable = -3;
constexpr std::int32_t kUnwritable = -4;
constexpr std::int32_t kCancelled = -5;

unsigned long Value(const volatile void* p) {
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(const_cast<const void*>(p)));
}

// The file a source names; false for an address of another host or a name that does not fit.
bool LocalFile(const char* source, char (&path)[MAX_PATH]) {
  for (const char* prefix : {"http://local/", "ftp://local/"}) {
    const int n = lstrlenA(prefix);
    if (CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, source, n, prefix, n) == CSTR_EQUAL) {
      if (lstrlenA(source + n) >= MAX_PATH) return false;
      lstrcpyA(path, source + n);
      return true;
    }
  }
  if (std::strstr(source, "://")) return false;
  const DWORD length = GetEnvironmentVariableA("VASK_DOWNLOAD_DIR", path, MAX_PATH);
  if (length == 0 || length + 1 + lstrlenA(source) >= MAX_PATH) return false;
  lstrcatA(path, "\\");
  lstrcatA(path, source);
  return true;
}

std::int32_t Copy(const char* from, const char* to, volatile std::uint32_t* cancel, volatile std::uint32_t* bytesDone,
                  std::uint32_t size, std::uint32_t date, std::uint32_t time) {
  HANDLE in = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return kUnreadable;
  HANDLE out = CreateFileA(to, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    CloseHandle(in);
    return kUnwritable;
  }
  std::int32_t result = 0;
  std::uint32_t budget = size;
  char piece[4096];
  for (;;) {
    if (cancel && *cancel != 0) {
      result = kCancelled;
      break;
    }
    DWORD got = 0;
    if (!ReadFile(in, piece, sizeof piece, &got, nullptr)) {
      result = kUnreadable;
      break;
    }
    if (got == 0) break;
    DWORD written = 0;
    if (!WriteFile(out, piece, got, &written, nullptr) || written != got) {
      result = kUnwritable;
      break;
    }
    const std::uint32_t counted = got < budget ? got : budget;
    budget -= counted;
    if (bytesDone) *bytesDone = *bytesDone + counted;
  }
  if (result == 0 && (date != 0 || time != 0)) {
    FILETIME local, utc;
    if (DosDateTimeToFileTime(static_cast<WORD>(date), static_cast<WORD>(time), &local) &&
        LocalFileTimeToFileTime(&local, &utc))
      SetFileTime(out, nullptr, nullptr, &utc);
  }
  CloseHandle(in);
  CloseHandle(out);
  if (result != 0) DeleteFileA(to);
  return result;
}

}  // namespace

extern "C" std::int32_t WINAPI t1(volatile std::uint32_t* cancel, const char* source, const char* destination,
                                  HWND window, volatile std::uint32_t* bytesDone, std::uint32_t count,
                                  std::uint32_t size, std::uint32_t date, std::uint32_t time) {
  vask::testmodules::LogLine(
      "download t1 cancel=0x%lx source=0x%lx destination=0x%lx window=0x%lx windowValid=%d bytesDone=0x%lx "
      "count=%lu size=%lu date=%lu time=%lu",
      Value(cancel), Value(source), Value(destination), Value(window), IsWindow(window) ? 1 : 0, Value(bytesDone),
      static_cast<unsigned long>(count), static_cast<unsigned long>(size), static_cast<unsigned long>(date),
      static_cast<unsigned long>(time));
  if (!source || !destination) return 0;  // the call at the end of a run
  char path[MAX_PATH];
  const std::int32_t result =
      LocalFile(source, path) ? Copy(path, destination, cancel, bytesDone, size, date, time) : kOtherHost;
  vask::testmodules::LogLine("download fetch source=%s destination=%s result=%ld", source, destination,
                             static_cast<long>(result));
  return result;
}

extern "C" std::int32_t WINAPI t2(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  vask::testmodules::LogLine("download t2 a=%lu b=%lu c=%lu", static_cast<unsigned long>(a),
                             static_cast<unsigned long>(b), static_cast<unsigned long>(c));
  return static_cast<std::int32_t>(5000 + a + b + c);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) vask::testmodules::LogAttach("download", instance);
  if (reason == DLL_PROCESS_DETACH) vask::testmodules::LogDetach("download", reserved);
  return TRUE;
}
