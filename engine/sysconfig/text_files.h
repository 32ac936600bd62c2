// The file side of the text-file edits: work files made only new, the boot drive's startup
// files, the replacement of a file by its edited copy (with a numbered backup), the file error
// report. The line rules themselves are in text_file_rules.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "sysconfig/line_reader.h"
#include "sysconfig/text_file_rules.h"

namespace vask::engine {

// A file created new at `path` (CREATE_NEW: an existing file of that name is never truncated),
// open for writing; INVALID_HANDLE_VALUE when it cannot be.
HANDLE CreateNewFile(const char* path);
// A new work file named `preferred` in `directory` (which ends in a backslash), or, when that name
// is taken, another free name there (MakeTempName). `path` (256 bytes) receives its name.
HANDLE CreateWorkFile(const char* directory, const char* preferred, char* path);

// AUTOEXEC.BAT or CONFIG.SYS on the boot drive: COMSPEC's root, else C:\, then C:\ and A:\.
struct BootFile {
  HANDLE reader = INVALID_HANDLE_VALUE;  // the existing file, or none
  HANDLE writer = INVALID_HANDLE_VALUE;  // the work file
  char path[256] = {};
  char workPath[256] = {};
};
bool LocateBootFile(const char* name, BootFile& out);

// Puts `workPath` in the place of `oldPath`, keeping the old file as its first free numbered name
// (".001" to ".999") unless `noBackup`, and logs the File Edit record when a backup was kept.
// False when it could not be done: the old file is as it was and the work file is deleted.
bool ReplaceWithBackup(const char* oldPath, const char* workPath, bool noBackup);

// Message 26 with the long form of `path`; the built-in's result 1.
std::uint32_t ReportTextFileError(const char* path);

// The engine's work buffer read as lines of an open file; Failed() after a read error.
class FileLines {
 public:
  FileLines(HANDLE file, char* buffer, std::size_t size);
  TextSource& source() { return source_; }

 private:
  HANDLE file_;
  bool failed_ = false;
  LineReader reader_;
  ReaderSource source_;
};

// Writes to an open file; false when fewer bytes were written than asked.
TextSink FileSink(HANDLE file);

// The system's upper-casing, for the rules.
void SystemUpper(char* text, std::size_t size);

// The backup mask's bits.
inline constexpr std::uint16_t kMaskAutoexec = 1, kMaskConfig = 2, kMaskSystemIni = 4;
// RESTART after a change: "S" for a machine restart; "W" only when no "S" is asked already.
void AskMachineRestart();
void AskWindowsRestart();

}  // namespace vask::engine
