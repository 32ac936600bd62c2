// The built-ins that edit the startup files and other text files: f0 (the search path), f1
// (AUTOEXEC.BAT), f2 (CONFIG.SYS), f3 (SYSTEM.INI's device lines), f21 (CONFIG.SYS minimums)
// and f25 (any text file). None of them changes anything in a test run. Each writes a complete
// new copy and puts it in the old file's place only when the copy is whole; a failure leaves the
// old file as it was, reports message 26 and gives 1.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "log/install_log.h"
#include "log/undo_journal.h"
#include "core/messages.h"
#include "sysconfig/builtins.h"
#include "sysconfig/text_file_rules.h"
#include "sysconfig/text_files.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "vask/format/builtin_table.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

bool TestRun(const fmt::DllCallInfo44* info) {
  return info && info->runMode == static_cast<std::uint8_t>(RunMode::Test);
}

void MarkBackedUp(fmt::DllCallInfo44* info, std::uint16_t bit) {
  g_engine.calls.startupFileBackupMask |= bit;
  if (info) info->startupFileBackupMask = g_engine.calls.startupFileBackupMask;
}

bool BackedUp(std::uint16_t bit) { return (g_engine.calls.startupFileBackupMask & bit) != 0; }

std::uint32_t BufferBusy() {
  ReportFailure(Problem::Internal, "The work buffer is in use by %s", g_engine.work.holder());
  return 1;
}

// The edited copy `workPath` takes the place of `path`: with a backup unless `noBackup`; a file
// that did not exist is the copy. False when the old file is still there and the copy is gone.
bool PutInPlace(const char* path, const char* workPath, bool existed, bool noBackup) {
  if (existed) return ReplaceWithBackup(path, workPath, noBackup);
  if (std::strcmp(path, workPath) == 0) return true;  // written under its own name
  JournalFileReplace(path, workPath, false);
  if (MoveFileA(workPath, path)) return true;
  DeleteFileA(workPath);
  return false;
}

// One edit of an open old file (or none) into an open work file; both are closed here. `run`
// makes the new content: EditOutcome of the rule that ran.
template <typename Run>
EditOutcome EditOpenFile(HANDLE reader, HANDLE writer, char* buffer, Run run) {
  EditOutcome outcome;
  {
    FileLines lines(reader, buffer, WorkBuffer::Lease::size());
    outcome = run(reader != INVALID_HANDLE_VALUE ? &lines.source() : nullptr, FileSink(writer));
  }
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  CloseHandle(writer);
  return outcome;
}

// The boot files' edits (f0 on the 95 family, f1, f2, f21): the file on the boot drive, the
// rule, the replacement, the mask and RESTART "S".
template <typename Run>
std::uint32_t EditBootFile(fmt::DllCallInfo44* info, const char* name, std::uint16_t bit, bool backup, Run run) {
  WorkBuffer::Lease buffer = g_engine.work.Acquire("a startup file edit");
  if (!buffer) return BufferBusy();
  BootFile boot;
  if (!LocateBootFile(name, boot)) return ReportTextFileError(name);
  const bool existed = boot.reader != INVALID_HANDLE_VALUE;
  const EditOutcome outcome = EditOpenFile(boot.reader, boot.writer, buffer.data(), run);
  if (outcome != EditOutcome::Written) {
    DeleteFileA(boot.workPath);
    return outcome == EditOutcome::Failed ? ReportTextFileError(boot.path) : 0;
  }
  if (!PutInPlace(boot.path, boot.workPath, existed, BackedUp(bit) || !backup)) return ReportTextFileError(boot.path);
  MarkBackedUp(info, bit);
  AskMachineRestart();
  return 0;
}

template <unsigned N>
LineEdit LineEditOf(const fmt::BuiltInArguments<N>& args) {
  LineEdit e;
  e.flags = static_cast<std::uint32_t>(args.Number("flags"));
  e.newLine = std::string(args.Text("new line"));
  e.search = std::string(args.Text("search text"));
  e.prefix = std::string(args.Text("prefix"));
  e.lineNumber = args.Number("line number");
  return e;
}

std::uint32_t EditStartupFile(fmt::DllCallInfo44* info, const LineEdit& edit, const char* name, std::uint16_t bit) {
  if (TestRun(info)) return 0;
  return EditBootFile(info, name, bit, (edit.flags & kEditBackup) != 0, [&](TextSource* old, const TextSink& out) {
    return EditTextLines(old, edit, true, out, SystemUpper);
  });
}

// The directory `path` lies in, with its backslash ("" for a bare name).
std::string DirectoryOf(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? std::string(path, slash + 1) : std::string();
}

// The search path of Windows NT: the system environment's Path in the registry, of any length.
std::uint32_t AddToRegistryPath(const std::string& directory) {
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager\\Environment",
                                    0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return 0;
  auto writeFailed = [&](LONG error) {
    if (key) RegCloseKey(key);
    ReportFailureText(Message(fmt::MessageId::RegistryWriteFailed), "The search path cannot be written (error %ld)",
                      static_cast<long>(error));
    return 1u;
  };
  if (opened != ERROR_SUCCESS) return writeFailed(opened);
  DWORD type = 0, size = 0;
  std::string path;
  LONG read = RegQueryValueExA(key, "Path", nullptr, &type, nullptr, &size);
  for (int tries = 0; read == ERROR_SUCCESS && tries < 4; ++tries) {
    path.assign(size, '\0');
    read = RegQueryValueExA(key, "Path", nullptr, &type, reinterpret_cast<BYTE*>(path.data()), &size);
    if (read == ERROR_SUCCESS) {
      path.resize(std::min<std::size_t>(size, path.size()));
      break;
    }
    if (read == ERROR_MORE_DATA) read = RegQueryValueExA(key, "Path", nullptr, &type, nullptr, &size);
  }
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    RegCloseKey(key);
    return 0;  // no search path of the system's to extend
  }
  path.resize(std::strlen(path.c_str()));
  if (PathListNames(path, directory, SystemUpper)) {
    RegCloseKey(key);
    return 0;
  }
  path += ';';
  path += directory;
  const LONG written = RegSetValueExA(key, "Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                      static_cast<DWORD>(path.size() + 1));
  if (written != ERROR_SUCCESS) return writeFailed(written);
  RegCloseKey(key);
  AskWindowsRestart();
  return 0;
}

}  // namespace
}  // namespace vask::engine

using namespace vask::engine;
namespace fmt = vask::format;

// f0: the whole text is a directory for the search path: the registry's Path on Windows NT and
// the other platforms outside the 95 family, AUTOEXEC.BAT's PATH statements on the 95 family. A
// directory that is empty or holds ';' or '"' would add other entries than the one named: message
// 20, result 1.
VASK_BUILT_IN(0) {
  if (TestRun(info)) return 0;
  const std::string directory(args.Text("directory"));
  if (!SearchPathEntryAllowed(directory)) {
    ReportFailureText(Message(fmt::MessageId::DirectoryInvalid), "The search path cannot take the entry \"%s\"",
                      directory.c_str());
    return 1;
  }
  if (!g_engine.host.platform.windows95Family) return AddToRegistryPath(directory);
  return EditBootFile(info, "AUTOEXEC.BAT", kMaskAutoexec, true, [&](TextSource* old, const TextSink& out) {
    return AddToPathStatements(old, directory, out, SystemUpper);
  });
}

// f1 and f2: fields flags, (an empty field), new line, search text, prefix, line number. One line
// placed in AUTOEXEC.BAT or CONFIG.SYS; see LineEdit and the flags in text_file_rules.h.
VASK_BUILT_IN(1) { return EditStartupFile(info, LineEditOf(args), "AUTOEXEC.BAT", kMaskAutoexec); }
VASK_BUILT_IN(2) { return EditStartupFile(info, LineEditOf(args), "CONFIG.SYS", kMaskConfig); }

// f3: the whole text, without trailing white space, is a line for SYSTEM.INI's [386Enh] section:
// lines of the same key are commented out and the line added; ";key" only comments them out.
VASK_BUILT_IN(3) {
  if (TestRun(info)) return 0;
  std::string line(args.Text("SYSTEM.INI line"));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' || line.back() == '\n'))
    line.pop_back();
  char windows[kPathBuffer] = {};
  const UINT n = GetWindowsDirectoryA(windows, sizeof windows - 12);
  if (n == 0 || n >= sizeof windows - 12) return ReportTextFileError("SYSTEM.INI");
  if (windows[n - 1] != '\\') std::strcat(windows, "\\");
  char path[kPathBuffer];
  std::strcpy(path, windows);
  std::strcat(path, "SYSTEM.INI");
  WorkBuffer::Lease buffer = g_engine.work.Acquire("the SYSTEM.INI edit");
  if (!buffer) return BufferBusy();
  const HANDLE reader =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (reader == INVALID_HANDLE_VALUE) return ReportTextFileError("SYSTEM.INI");
  char workPath[kPathBuffer];
  const HANDLE writer = CreateWorkFile(windows, "~NPVQ382.TMP", workPath);
  if (writer == INVALID_HANDLE_VALUE) {
    CloseHandle(reader);
    return ReportTextFileError("SYSTEM.INI");
  }
  const EditOutcome outcome = EditOpenFile(reader, writer, buffer.data(), [&](TextSource* old, const TextSink& out) {
    return EditDeviceLines(*old, line, out, SystemUpper);
  });
  if (outcome != EditOutcome::Written) {
    DeleteFileA(workPath);
    return outcome == EditOutcome::Failed ? ReportTextFileError("SYSTEM.INI") : 0;
  }
  if (!ReplaceWithBackup(path, workPath, BackedUp(kMaskSystemIni))) return ReportTextFileError("SYSTEM.INI");
  // Logged once the line is in the file: the uninstaller removes the driver this names.
  if (IsDeviceLine(line, SystemUpper)) {
    char system[kPathBuffer] = {};
    const UINT s = GetSystemDirectoryA(system, sizeof system);
    if (s == 0 || s >= sizeof system) system[0] = 0;
    LogAddDevice(AddedDevicePath(line, system).c_str());
  }
  MarkBackedUp(info, kMaskSystemIni);
  AskWindowsRestart();
  return 0;
}

// f21: fields FILES minimum, BUFFERS minimum (0 or less: none). CONFIG.SYS's settings raised.
VASK_BUILT_IN(21) {
  if (TestRun(info)) return 0;
  const std::int32_t files = args.Number("FILES minimum"), buffers = args.Number("BUFFERS minimum");
  return EditBootFile(info, "CONFIG.SYS", kMaskConfig, true, [&](TextSource* old, const TextSink& out) {
    return RaiseConfigMinimums(old, files, buffers, out, SystemUpper);
  });
}

// f25: fields flags, file, new line, search text, prefix, line number: f1's edit of any text
// file. A file that does not exist is created with the new line; RESTART is not touched.
VASK_BUILT_IN(25) {
  if (TestRun(info)) return 0;
  const LineEdit edit = LineEditOf(args);
  char path[kPathBuffer];
  if (!args.Copy("file", path, sizeof path) || !path[0]) return ReportTextFileError(path);
  WorkBuffer::Lease buffer = g_engine.work.Acquire("a text file edit");
  if (!buffer) return BufferBusy();
  const HANDLE reader =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool existed = reader != INVALID_HANDLE_VALUE;
  char workPath[kPathBuffer];
  HANDLE writer = INVALID_HANDLE_VALUE;
  if (existed) {
    writer = CreateWorkFile(DirectoryOf(path).c_str(), "~NPVQ383.TMP", workPath);
  } else {
    std::strcpy(workPath, path);
    writer = CreateNewFile(path);
  }
  if (writer == INVALID_HANDLE_VALUE) {
    if (existed) CloseHandle(reader);
    return ReportTextFileError(path);
  }
  const EditOutcome outcome = EditOpenFile(reader, writer, buffer.data(), [&](TextSource* old, const TextSink& out) {
    return EditTextLines(old, edit, false, out, SystemUpper);
  });
  if (outcome != EditOutcome::Written) {
    DeleteFileA(workPath);
    return outcome == EditOutcome::Failed ? ReportTextFileError(path) : 0;
  }
  if (!PutInPlace(path, workPath, existed, (edit.flags & kEditBackup) == 0)) return ReportTextFileError(path);
  return 0;
}
