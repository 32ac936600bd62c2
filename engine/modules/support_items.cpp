#include "modules/support_items.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "archive/archive_reader.h"
#include "core/engine.h"
#include "core/errors.h"
#include "files/file_io.h"
#include "files/file_missing.h"
#include "files/temp_names.h"
#include "modules/support_rules.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

HANDLE ArchiveFile() {
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(g_engine.host.params->archiveFile));
}

std::uint32_t StoredSize(int item) { return g_engine.host.params->supportItemSizes[item - kFirstSupportItem]; }

// The position after the item, or false (reported) when the host's size for it is absurd.
bool ItemEnd(int item, std::uint32_t& end) {
  const std::uint32_t size = StoredSize(item);
  if (PositionAfter(g_engine.host.params->archivePosition, size, end)) return true;
  ReportFailure(Problem::Internal, "Support item %d claims %lu stored bytes, past the end of any archive", item,
                static_cast<unsigned long>(size));
  return false;
}

// A name of the Windows directory form: the first "~NPH%04x.TMP" there that does not exist.
bool WindowsDirectoryName(char* out) {
  char directory[kPathBuffer];
  const UINT n = GetWindowsDirectoryA(directory, sizeof directory - 1);
  if (n == 0 || n >= sizeof directory - 1) return false;
  if (directory[n - 1] != '\\') std::strcpy(directory + n, "\\");
  return MakeTempName(out, directory);
}

// A restart program's name ends in EXE. The platform makes the ".tmp" name unique, not the EXE
// name beside it, so an EXE that exists already (another installer's) is never taken: another
// temporary name is tried, holding the ones tried until a free EXE name is found.
bool ExecutableName(char* out) {
  constexpr int kTries = 8;
  char tried[kTries][kPathBuffer];
  int n = 0;
  bool found = false;
  while (!found && n < kTries && SystemTempFile(tried[n], "NP_")) {
    const std::string exe = ExecutableTempName(tried[n++]);
    if (!exe.empty() && exe.size() < static_cast<std::size_t>(kPathBuffer) && FileMissing(exe.c_str())) {
      std::memcpy(out, exe.c_str(), exe.size() + 1);
      found = true;
    }
  }
  for (int i = 0; i < n; ++i) DeleteFileA(tried[i]);
  return found;
}

bool NameItemFile(char* out, char letter) {
  if (letter == 0) return WindowsDirectoryName(out);
  if (letter == '_') return ExecutableName(out);
  const char prefix[4] = {'N', 'P', letter, 0};
  return SystemTempFile(out, prefix);
}

}  // namespace

bool ExtractSupportItem(char* pathOut, char letter, int item) {
  pathOut[0] = 0;
  fmt::HostParams* p = g_engine.host.params;
  std::uint32_t end = 0;
  if (!ItemEnd(item, end)) return false;
  if (!NameItemFile(pathOut, letter)) {
    pathOut[0] = 0;
    ReportFailure(Problem::Internal, "No file name for support item %d", item);
    return false;
  }
  const HANDLE file = FileOpen(pathOut, FileMode::Write, true);
  if (file == INVALID_HANDLE_VALUE) {
    ReportFailure(Problem::Internal, "Support item %d cannot be written to %s", item, pathOut);
    return false;
  }
  const bool read = ReadArchiveItem(ArchiveFile(), file, StoredSize(item), nullptr);
  CloseHandle(file);
  // A partly written module must not be loaded. ReadArchiveItem has reported a failed read.
  if (read && p->cancelRequested == 0) return true;
  if (p->ioError != fmt::kIoReadFailed)
    ReportFailure(Problem::Internal, "Support item %d could not be written to %s", item, pathOut);
  return false;
}

bool SkipSupportItem(int item) {
  fmt::HostParams* p = g_engine.host.params;
  std::uint32_t end = 0;
  if (!ItemEnd(item, end)) return false;
  const std::uint32_t size = StoredSize(item);
  if (size == 0) return true;
  // Forward from where the last item ended, with a 64-bit distance (a size of 2 GiB or more is no
  // step back). The position moves with the file, so that the host's reader, which counts from it,
  // finds the next item and the end of the volume where they are.
  const HANDLE file = ArchiveFile();
  if (file != INVALID_HANDLE_VALUE && file != nullptr) {
    LONG high = 0;
    SetFilePointer(file, static_cast<LONG>(size), &high, FILE_CURRENT);
  }
  p->archivePosition = end;
  return true;
}

}  // namespace vask::engine
