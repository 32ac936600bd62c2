// Opening, reading, writing, seeking and time-stamping files: the file layer's handle operations.
// Every failure is reported by the result alone (an invalid handle, 0 bytes, false).
#pragma once

#include <windows.h>

#include <cstdint>

namespace vask::engine {

enum class FileMode : int { Read = 0, Write = 1, ReadWrite = 2 };
enum class SeekOrigin : DWORD { Begin = FILE_BEGIN, Current = FILE_CURRENT, End = FILE_END };

// Read shares reading with others, the other modes share nothing. With `create` the file is
// created or emptied; without it, it must exist. INVALID_HANDLE_VALUE on failure.
HANDLE FileOpen(const char* path, FileMode mode, bool create);
// Bytes read; 0 on failure and at the end of the file alike.
DWORD FileRead(HANDLE file, void* buffer, DWORD count);
// The form that tells the two apart: false when the read failed; `got` is 0 at the end.
bool FileReadPart(HANDLE file, void* buffer, DWORD count, DWORD& got);
// The new position from the start (INVALID_SET_FILE_POINTER on failure).
DWORD FileSeek(HANDLE file, LONG distance, SeekOrigin origin);
// The last-write time from a local MS-DOS date and time; creation and access times stay.
bool FileSetDosTime(HANDLE file, std::uint16_t date, std::uint16_t time);
// The last-write time as a local MS-DOS date and time.
bool FileGetDosTime(HANDLE file, std::uint16_t& date, std::uint16_t& time);

}  // namespace vask::engine

// Exported (Windows API convention) for extension libraries and modules, and used by the engine
// for its own writes: `count` bytes of `buffer` to `file`; the count written, 0 on failure.
extern "C" int WINAPI FileWrite(HANDLE file, const void* buffer, DWORD count);
