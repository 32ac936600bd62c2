#include "sysconfig/text_files.h"

#include <cstring>

#include "files/backup_names.h"
#include "files/file_missing.h"
#include "files/paths.h"
#include "files/replace_in_one_step.h"
#include "files/temp_names.h"
#include "core/engine.h"
#include "log/install_log.h"
#include "log/undo_journal.h"
#include "core/messages.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "variables/variables.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

constexpr const char* kBootWorkName = "~NPVQ382.TMP";

HANDLE OpenForReading(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool Taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// The root the boot files lie in: COMSPEC's drive when it names one, else C:.
void BootRoot(char* root) {
  std::strcpy(root, "C:\\");
  char comspec[kPathBuffer];
  const DWORD n = GetEnvironmentVariableA("COMSPEC", comspec, sizeof comspec);
  if (n >= 3 && n < sizeof comspec && IsCharAlphaA(comspec[0]) && comspec[1] == ':' && comspec[2] == '\\') {
    root[0] = comspec[0];
    CharUpperBuffA(root, 1);
  }
}

bool Join(char* out, const char* root, const char* name) {
  if (std::strlen(root) + std::strlen(name) >= static_cast<std::size_t>(kPathBuffer)) return false;
  std::strcpy(out, root);
  std::strcat(out, name);
  return true;
}

}  // namespace

HANDLE CreateNewFile(const char* path) {
  return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CreateWorkFile(const char* directory, const char* preferred, char* path) {
  path[0] = 0;
  char candidate[kPathBuffer];
  if (!Join(candidate, directory, preferred)) return INVALID_HANDLE_VALUE;
  // Someone else's file of that name (another installer's work file, a user's file) is left alone.
  for (int tries = 0; tries < 16; ++tries) {
    const HANDLE file = CreateNewFile(candidate);
    if (file != INVALID_HANDLE_VALUE) {
      std::strcpy(path, candidate);
      return file;
    }
    if (!Taken(GetLastError()) || !MakeTempName(candidate, candidate)) break;
  }
  return INVALID_HANDLE_VALUE;
}

bool LocateBootFile(const char* name, BootFile& out) {
  out = BootFile{};
  char root[4];
  BootRoot(root);
  // Where the file exists: the boot root, or C:. Else where a work file can be made, C: or A:
  // (a drive A: that holds the file is taken before its probe): the file is created new there.
  struct Try {
    const char* root;
    bool probe;
  } const tries[] = {{root, false}, {"C:\\", false}, {"C:\\", true}, {"A:\\", false}, {"A:\\", true}};
  for (const Try& t : tries) {
    char path[kPathBuffer];
    if (!Join(path, t.root, name)) return false;
    HANDLE reader = INVALID_HANDLE_VALUE;
    if (!t.probe) {
      reader = OpenForReading(path);
      if (reader == INVALID_HANDLE_VALUE) continue;
    }
    out.writer = CreateWorkFile(t.root, kBootWorkName, out.workPath);
    if (out.writer == INVALID_HANDLE_VALUE) {
      if (reader == INVALID_HANDLE_VALUE) continue;
      CloseHandle(reader);
      return false;  // the file is there, but no work file can be made beside it
    }
    out.reader = reader;
    std::strcpy(out.path, path);
    return true;
  }
  return false;
}

bool ReplaceWithBackup(const char* oldPath, const char* workPath, bool noBackup) {
  JournalFileReplace(oldPath, workPath);
  if (noBackup) {
    if (ReplaceInOneStep(workPath, oldPath, true)) return true;
    DeleteFileA(workPath);
    return false;
  }
  std::string backup;
  for (int n = 1; n <= 999 && backup.empty(); ++n) {
    std::string numbered = NumberedName(oldPath, n);
    if (FileMissing(numbered.c_str())) backup = std::move(numbered);
  }
  // Every numbered name taken: no backup is thrown away to make room; the edit fails instead.
  // MoveFile never replaces an existing name, so a backup that appears meanwhile is kept too.
  if (backup.empty() || backup.size() >= static_cast<std::size_t>(kPathBuffer) || !MoveFileA(oldPath, backup.c_str())) {
    DeleteFileA(workPath);
    return false;
  }
  if (!MoveFileA(workPath, oldPath)) {
    MoveFileA(backup.c_str(), oldPath);  // the old file goes back where it was
    DeleteFileA(workPath);
    return false;
  }
  LogFileEdit(oldPath, backup.c_str());
  return true;
}

std::uint32_t ReportTextFileError(const char* path) {
  char longPath[kPathBuffer];
  CopyCut(longPath, sizeof longPath, path);
  LongPath(longPath);
  ReportFailureText(FormatMessageText(Message(fmt::MessageId::FileError), longPath).c_str(), "The file %s cannot be edited",
                    longPath);
  return 1;
}

FileLines::FileLines(HANDLE file, char* buffer, std::size_t size)
    : file_(file),
      reader_(buffer, size,
              [this](char* into, std::size_t n) -> std::size_t {
                DWORD got = 0;
                if (ReadFile(file_, into, static_cast<DWORD>(n), &got, nullptr)) return got;
                failed_ = true;
                return 0;
              }),
      source_(reader_, [this] { return SetFilePointer(file_, 0, nullptr, FILE_BEGIN) == 0; }, failed_) {}

TextSink FileSink(HANDLE file) {
  return [file](std::string_view bytes) {
    DWORD written = 0;
    return bytes.empty() ||
           (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
  };
}

void SystemUpper(char* text, std::size_t size) { CharUpperBuffA(text, static_cast<DWORD>(size)); }

void AskMachineRestart() { SetVariable("RESTART", "S"); }

void AskWindowsRestart() {
  char restart[kVariableValueSlot];
  GetVariable("RESTART", restart);
  if (restart[0] != 'S' && restart[0] != 's') SetVariable("RESTART", "W");
}

}  // namespace vask::engine
