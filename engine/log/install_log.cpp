// The installation log's file: opening, the records, pausing, delivery to the final file.
#include "log/install_log.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/admin_rights.h"
#include "core/engine.h"
#include "core/errors.h"
#include "files/copy_file_data.h"
#include "files/file_io.h"
#include "files/make_directories.h"
#include "files/path_names.h"
#include "files/temp_names.h"
#include "log/log_records.h"
#include "log/run_texts.h"
#include "log/undo_journal.h"
#include "variables/variables.h"
#include "vask/format/script_header.h"
#include "vask/format/sha256.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

LogState& Log() { return g_engine.log; }
bool Open() { return Log().handle != INVALID_HANDLE_VALUE; }
std::string_view Text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// One record, as one write; a write that fails loses the record, nothing more.
void Put(const std::string& record) {
  // Tests for an open log but not for a pause, which PutWritable adds. An empty record, such as
  // ProgmanRecord gives for a command it does not log, writes nothing.
  if (Open() && !record.empty()) FileWrite(Log().handle, record.data(), static_cast<DWORD>(record.size()));
}

void PutWritable(const std::string& record) {
  if (LogWritable()) Put(record);
}

DWORD LogLength() {
  const DWORD at = SetFilePointer(Log().handle, 0, nullptr, FILE_CURRENT);
  return at == INVALID_SET_FILE_POINTER ? 0 : at;
}

// Where the records that frame the run begin: what comes before them is the run's own.
void MeasureContent() {
  LogState& log = Log();
  if (log.contentMeasured || !Open()) return;
  log.contentLength = LogLength();
  log.contentMeasured = true;
}

// A run that recorded nothing (the user left at the first question, say) and whose final log
// would need a directory that is not there: the log would be the only trace of the run, and
// the directory made for it a change the uninstaller does not know about.
bool NothingToDeliver(const char* finalPath) {
  const LogState& log = Log();
  if (log.contentLength > log.startLength) return false;
  char directory[kPathBuffer];
  std::snprintf(directory, sizeof directory, "%s", finalPath);
  char* name = FileNamePart(directory);
  if (name == directory) return false;  // no directory named: the current one
  *name = 0;
  const DWORD attributes = GetFileAttributesA(directory);
  return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Tells what was kept and where, in LastErrorText, after any reason the run already gave.
void NoteUndelivered(const char* finalPath) {
  char note[kPathBuffer];
  std::snprintf(note, sizeof note, "The installation log could not be added to %s; it is kept as %s", finalPath,
                Log().tempPath);
  AddErrorNote(note);
}

// Appends the temporary log to the final file; false when it did not all get there (the final
// file then holds what it held before).
bool Deliver(const char* finalPath) {
  fmt::HostParams* p = g_engine.host.params;
  // A cancelled or failed run still gets its log: the copy must not stop for the run's state.
  const std::uint32_t cancel = p ? p->cancelRequested : 0;
  const std::uint8_t ioError = p ? p->ioError : 0;
  if (p) {
    p->cancelRequested = 0;
    p->ioError = 0;
  }
  char source[kPathBuffer];
  std::strcpy(source, Log().tempPath);
  const CopyResult result = CopyFileData(source, finalPath, false, 0, true, nullptr, nullptr);
  // StartNewInstallLog can bring a delivery in mid-run, so the run's own cancel and error state
  // has to be back before this returns.
  if (p) {
    p->cancelRequested = cancel;
    p->ioError = ioError;
  }
  return result == CopyResult::Copied;
}

// The length of `path` (0 when it is missing).
std::uint64_t LengthOf(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  return std::uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// The temporary log's length and SHA-256: what its delivery appends to the final log.
bool MeasureTempLog(std::uint64_t& length, fmt::Sha256Digest& digest) {
  const HANDLE file = CreateFileA(Log().tempPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  fmt::Sha256 hash;
  length = 0;
  char piece[16 * 1024];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, piece, sizeof piece, &got, nullptr) != FALSE) && got > 0) {
    hash.update(piece, got);
    length += got;
  }
  CloseHandle(file);
  digest = hash.finish();
  return ok;
}

}  // namespace

void StartInstallLog() {
  std::strcpy(Log().targetPath, g_engine.script.header.logFileName);
  Log().targetExpanded = false;  // may refer to variables: expanded when the log is closed
  if (g_engine.host.runMode == RunMode::Test || g_engine.script.header.noLog) return;
  char temp[kPathBuffer];
  if (SystemTempFile(temp, "NPG")) OpenInstallLog(temp);
}

void OpenInstallLog(const char* tempPath) {
  LogState& log = Log();
  std::snprintf(log.tempPath, sizeof log.tempPath, "%s", tempPath);
  log.handle = FileOpen(tempPath, FileMode::Write, true);
  if (!Open()) return;
  OpenUndoJournal(tempPath);
  Put(StartRecord(LocalNow(), g_engine.script.header.windowTitle, g_engine.host.hostPath));
  char mif[kPathBuffer];
  Expand(mif, StatusField(fmt::kStatusMifName), sizeof mif);
  if (mif[0] != 0)
    Put(UninstallMifRecord({mif, StatusField(fmt::kStatusManufacturer), StatusField(fmt::kStatusProduct),
                            StatusField(fmt::kStatusVersion), StatusField(fmt::kStatusSerial)}));
  log.startLength = LogLength();
  log.contentLength = log.startLength;
  log.contentMeasured = false;
}

void CloseInstallLog() {
  LogState& log = Log();
  if (!Open()) return;
  MeasureContent();
  if (g_engine.host.platform.windowsNT && UserHasAdministratorRights()) Put(UserRightsRecord());
  CloseHandle(log.handle);
  log.handle = INVALID_HANDLE_VALUE;
  char finalPath[kPathBuffer];
  if (log.targetExpanded)
    std::strcpy(finalPath, log.targetPath);
  else
    Expand(finalPath, log.targetPath, sizeof finalPath);
  bool keep = false;
  log.deliveredPath[0] = 0;
  if (finalPath[0] != 0 && g_engine.host.runMode != RunMode::Test && !log.paused && !NothingToDeliver(finalPath)) {
    // Where the run's records will stand in the final log, for the journal's tie.
    const std::uint64_t offset = LengthOf(finalPath);
    std::uint64_t length = 0;
    fmt::Sha256Digest digest{};
    const bool measured = MeasureTempLog(length, digest);
    if (Deliver(finalPath)) {
      std::strcpy(log.deliveredPath, finalPath);
      if (measured)
        DeliverUndoJournal(finalPath, offset, length, digest);
      else
        CloseUndoJournal(true);
    } else {
      keep = true;  // the temporary file is now the only copy of the records
      NoteUndelivered(finalPath);
      std::strcpy(log.deliveredPath, log.tempPath);
    }
  }
  CloseUndoJournal(keep);
  if (!keep) DeleteFileA(log.tempPath);
  log.tempPath[0] = 0;
}

void LogWriteLine(const char* text) {
  if (LogWritable()) Put(std::string(Text(text)) + "\r\n");
}

void LogUnsuccessfulEnd(const char* text) {
  MeasureContent();
  LogWriteLine(text);
}

void LogMadeDir(const char* path) { PutWritable(MadeDirRecord(Text(path))); }

bool LogWritable() { return Open() && !Log().paused; }

const char* DeliveredLogPath() { return Log().deliveredPath; }

void* OpenLogHandle() { return Log().handle; }

void PauseInstallLog(bool paused) { Log().paused = paused; }

void StartNewInstallLog(const char* targetPath) {
  CloseInstallLog();
  std::snprintf(Log().targetPath, kPathBuffer, "%s", targetPath);
  Log().targetExpanded = true;
  char temp[kPathBuffer];
  if (SystemTempFile(temp, "NPI")) OpenInstallLog(temp);
  Log().paused = false;
}

void LogChooseTarget(const char* installedPath) {
  if (Log().targetPath[0] != 0 || g_engine.host.runMode == RunMode::Test || g_engine.script.header.noLog) return;
  const std::string target = LogTargetBeside(Text(installedPath));
  if (target.size() < static_cast<std::size_t>(kPathBuffer)) {
    std::strcpy(Log().targetPath, target.c_str());
    Log().targetExpanded = true;  // the destination was expanded when the instruction ran
  }
}

void LogFileInstalled(const char* path, bool existedBefore) { PutWritable(FileRecord(existedBefore, Text(path))); }
void LogBackup(const char* backupPath) { PutWritable(BackupRecord(Text(backupPath))); }

void LogProgmanCommand(const char* command) { PutWritable(ProgmanRecord(Text(command))); }

void LogIniEntry(const char* file, const char* section, const char* item, const char* oldValue,
                 const char* newValue) {
  PutWritable(IniRecord(Text(file), Text(section), Text(item), Text(oldValue), Text(newValue)));
}

void LogRegistryValue(const char* key, const char* data, const char* oldStrings, const char* name,
                      const char* oldTypeDigit, unsigned root) {
  PutWritable(RegistryValueRecord(Text(key), Text(data), oldStrings, Text(name), oldTypeDigit, root));
}
void LogRemoveKey(const char* key) { PutWritable(RemoveKeyRecord(Text(key))); }

void LogInUse(const char* path) { PutWritable(InUseRecord(Text(path))); }
void LogDateRefusal(const char* pathOrNull) { PutWritable(DateRefusalRecord(pathOrNull)); }
void LogVersionRefusal(bool sharedCounted) { PutWritable(VersionRefusalRecord(sharedCounted)); }

void LogIniCreated() {
  if (g_engine.host.runMode != RunMode::AskDirectories) PutWritable(IniNewRecord());
}

void LogSelfRegister(bool registered, const char* path) { PutWritable(SelfRegisterRecord(registered, Text(path))); }
// Put, not PutWritable, so a pause does not hold the record back; it is still lost with the file
// if the log is closed while paused.
void LogFileEdit(const char* edited, const char* backup) { Put(FileEditRecord(Text(edited), Text(backup))); }
void LogAddDevice(const char* driverPath) { PutWritable(AddDeviceRecord(Text(driverPath))); }
void LogDirectX(int error) { PutWritable(DirectXRecord(error)); }

}  // namespace vask::engine
