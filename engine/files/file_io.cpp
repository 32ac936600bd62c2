#include "files/file_io.h"

#include "vask/format/dos_time.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

std::uint64_t Ticks(const FILETIME& t) { return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

FILETIME FromTicks(std::uint64_t ticks) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(ticks);
  t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return t;
}

}  // namespace

HANDLE FileOpen(const char* path, FileMode mode, bool create) {
  DWORD access = GENERIC_READ;
  DWORD share = FILE_SHARE_READ;
  if (mode == FileMode::Write) access = GENERIC_WRITE;
  if (mode == FileMode::ReadWrite) access = GENERIC_READ | GENERIC_WRITE;
  if (mode != FileMode::Read) share = 0;
  return CreateFileA(path, access, share, nullptr, create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

DWORD FileRead(HANDLE file, void* buffer, DWORD count) {
  DWORD got = 0;
  return FileReadPart(file, buffer, count, got) ? got : 0;
}

bool FileReadPart(HANDLE file, void* buffer, DWORD count, DWORD& got) {
  got = 0;
  if (ReadFile(file, buffer, count, &got, nullptr)) return true;
  got = 0;
  return false;
}

DWORD FileSeek(HANDLE file, LONG distance, SeekOrigin origin) {
  return SetFilePointer(file, distance, nullptr, static_cast<DWORD>(origin));
}

bool FileSetDosTime(HANDLE file, std::uint16_t date, std::uint16_t time) {
  const FILETIME local = FromTicks(fmt::FileTimeFromDosDateTime({date, time}));
  FILETIME utc;
  return LocalFileTimeToFileTime(&local, &utc) && SetFileTime(file, nullptr, nullptr, &utc);
}

bool FileGetDosTime(HANDLE file, std::uint16_t& date, std::uint16_t& time) {
  FILETIME utc, local;
  if (!GetFileTime(file, nullptr, nullptr, &utc) || !FileTimeToLocalFileTime(&utc, &local)) return false;
  const fmt::DosDateTime d = fmt::DosDateTimeFromFileTime(Ticks(local));
  date = d.date;
  time = d.time;
  return true;
}

}  // namespace vask::engine

extern "C" int WINAPI FileWrite(HANDLE file, const void* buffer, DWORD count) {
  DWORD written = 0;
  if (!WriteFile(file, buffer, count, &written, nullptr)) return 0;
  return static_cast<int>(written);
}
