// The plain way of putting a file in place, files in use and the restart, backups, shared counts,
// and the checks that may keep the existing file.
#include "install/replace_file.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "files/copy_file_data.h"
#include "files/file_io.h"
#include "files/file_missing.h"
#include "files/paths.h"
#include "files/temp_names.h"
#include "install/downloads.h"
#include "install/install_rules.h"
#include "log/install_log.h"
#include "log/undo_journal.h"
#include "sysconfig/registry_access.h"
#include "sysconfig/registry_forms.h"
#include "ui/message_box.h"
#include "variables/variables.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;
namespace inf = fmt::layout::install_file;

constexpr char kSharedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr unsigned kLocalMachine = 2;
constexpr unsigned char kFileInUseStyle = 65;
constexpr int kAnswerAbort = 1;
constexpr int kAnswerRetry = 3;

fmt::HostParams& Params() { return *g_engine.host.params; }
bool ReplaceAtRestartAllowed() { return (Params().options & fmt::options::kReplaceAtRestart) != 0; }

}  // namespace

InstallStep ReportFileError(const char* path, const char* why) {
  char shown[kPathBuffer];
  CopyCut(shown, sizeof shown, path);
  if (!IsDownloadAddress(shown)) LongPath(shown);
  ReportFailureText(FormatMessageText(Message(fmt::MessageId::FileError), shown).c_str(), "%s: %s", why, shown);
  return InstallStep::kAbandon;
}

namespace {

void DropBackup(InstallJob& job) {
  if (!job.backupMade) return;
  DeleteFileA(job.backupPath);
  job.backupMade = false;
  job.backupPath[0] = 0;
}

// Appends `text` to `path`, creating it when needed; true when all of it was written.
bool AppendText(const char* path, const std::string& text) {
  const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD before = SetFilePointer(file, 0, nullptr, FILE_END);
  const bool ok = before != INVALID_SET_FILE_POINTER &&
                  FileWrite(file, text.data(), static_cast<DWORD>(text.size())) == static_cast<int>(text.size());
  if (!ok && before != INVALID_SET_FILE_POINTER) {  // no half entry
    SetFilePointer(file, static_cast<LONG>(before), nullptr, FILE_BEGIN);
    SetEndOfFile(file);
  }
  CloseHandle(file);
  return ok;
}

}  // namespace

bool CompareBeforeCopy(const InstallJob& job) {
  if (job.checksum != 0) {
    const HANDLE file = FileOpen(job.destinationPath, FileMode::Read, false);
    if (file != INVALID_HANDLE_VALUE) {
      const DWORD size = GetFileSize(file, nullptr);
      CloseHandle(file);
      std::uint32_t sum = 0, read = 0;
      if (size == job.fileSize && FileChecksum(job.destinationPath, sum, read) && read == job.fileSize &&
          sum == job.checksum)
        return true;
    }
  }
  if ((job.fileFlags & inf::kVersionChecked) && job.version.high != 0 &&
      !NewerVersion(&job.version, nullptr, job.destinationPath))
    return true;
  return false;
}

bool DateRuleRefuses(const InstallJob& job) {
  const HANDLE existing = FileOpen(job.destinationPath, FileMode::Read, false);
  if (existing == INVALID_HANDLE_VALUE) return false;
  DosStamp old;
  const bool haveOld = FileGetDosTime(existing, old.date, old.time);
  CloseHandle(existing);
  if (!haveOld) return false;
  DosStamp fresh{job.fileDate, job.fileTime};
  if (job.fromSource && !job.download) {
    const HANDLE source = FileOpen(job.workFile, FileMode::Read, false);
    if (source == INVALID_HANDLE_VALUE) return false;
    const bool got = FileGetDosTime(source, fresh.date, fresh.time);
    CloseHandle(source);
    if (!got) return false;
  } else if ((job.download || job.packageItem) && job.fileDate == 0) {
    return false;  // no date to compare
  }
  if (!DateRuleKeeps(job.dateRule(), fresh, old)) return false;
  LogDateRefusal(job.sharedCounted ? nullptr : job.destinationPath);
  return true;
}

void MakeBackup(InstallJob& job, const char* path) {
  job.backupMade = false;
  if (FileMissing(path)) return;
  char name[kPathBuffer];
  CopyCut(name, sizeof name, path);
  std::uint32_t sum = 0, size = 0;
  if (CopyFileData(name, nullptr, true, 0, false, &sum, &size) != CopyResult::Copied) return;
  job.backupMade = true;
  std::strcpy(job.backupPath, name);
  job.backupSize = size;
  job.backupChecksum = sum;
}

bool AskFileInUse(const char* path, bool inUse) {
  fmt::HostParams& p = Params();
  if (!inUse || p.cancelRequested != 0 || ReplaceAtRestartAllowed()) return false;
  const std::string text = FormatMessageText(Message(fmt::MessageId::FileInUse), path);
  const int answer = ShowMessageBox(nullptr, text.c_str(), Message(fmt::MessageId::ErrorTitle), kFileInUseStyle);
  if (answer == kAnswerRetry) return true;
  if (answer == kAnswerAbort) {
    p.cancelRequested = 1;
    KeepErrorText(text.c_str());  // the question is the reason now, without a detail
    return false;
  }
  g_engine.install.ignoredInUse = true;
  return false;
}

bool StoppedAfterBackup(InstallJob& job) {
  // A backup that could not be written (a full disk sets ioError) is no reason to lose the old
  // file: it is not replaced, and the run ends with the write failure.
  const fmt::HostParams& p = Params();
  if (p.cancelRequested == 0 && p.ioError == 0) return false;
  DropBackup(job);
  if (!job.fromSource) DeleteFileA(job.workFile);
  return true;
}

RestartSchedule ReplaceAtRestart(bool versioned, bool fromSource, const char* source, const char* destination) {
  if (!ReplaceAtRestartAllowed()) return RestartSchedule::kNotScheduled;
  char from[kPathBuffer];
  CopyCut(from, sizeof from, source);
  if (versioned && !NewerVersion(nullptr, from, destination)) return RestartSchedule::kNotScheduled;
  bool ownCopy = false;
  if (fromSource) {
    char copy[kPathBuffer];
    if (!MakeTempName(copy, destination) ||
        CopyFileData(from, copy, false, 0, false, nullptr, nullptr) != CopyResult::Copied) {
      ReportFileError(source, "The file could not be copied for the restart");
      return RestartSchedule::kAbandon;
    }
    std::strcpy(from, copy);
    ownCopy = true;
  }
  char fromShort[kPathBuffer], toShort[kPathBuffer];
  std::strcpy(fromShort, from);
  ShortPath(fromShort);
  CopyCut(toShort, sizeof toShort, destination);
  ShortPath(toShort);

  bool recorded = false;
  const Platform& platform = g_engine.host.platform;
  using Method = vask::format::undo_journal::RestartMethod;
  JournalRestartQueued(from, destination,
                       platform.windowsNT            ? Method::MoveFileDelayed
                       : platform.windows95Family    ? Method::WininitRename
                                                     : Method::SetupBatch);
  if (platform.windowsNT) {
    recorded = MoveFileExA(fromShort, destination, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
  } else if (platform.windows95Family) {
    recorded = WritePrivateProfileStringA("rename", toShort, fromShort, "WININIT.INI") != 0;
  } else {
    char batch[kPathBuffer];
    Expand(batch, "%WIN%\\_MSSETUP.BAT", sizeof batch);
    recorded = AppendText(batch, RestartBatchEntry(toShort, fromShort));
    if (recorded) g_engine.completion.restartProgramMark = true;
  }
  if (!recorded) {
    // Nothing will replace the file: the copy made for the schedule is not kept either.
    if (ownCopy) DeleteFileA(from);
    return RestartSchedule::kNotScheduled;
  }
  char restart[kPathBuffer];
  GetVariable("RESTART", restart);
  SetVariable("RESTART", RestartAfterScheduling(restart, platform.windowsNT).c_str());
  return RestartSchedule::kScheduled;
}

InstallStep PlaceFilePlain(InstallJob& job) {
  const char* d = job.destinationPath;
  // Asking the file system again costs as much as writing a small file under Wine; only a hook,
  // which may do anything, can have changed the answer of the instruction's start.
  job.finalExisted = job.hookArgument[0] ? !FileMissing(d) : job.existedBefore;
  if (g_engine.host.runMode == RunMode::Test && !job.support) {
    DeleteFileA(job.workFile);
    return InstallStep::kGoOn;
  }
  if (job.backupsOn) MakeBackup(job, d);
  if (StoppedAfterBackup(job)) return InstallStep::kStopped;
  if (job.fromSource) {
    char copy[kPathBuffer];
    if (!MakeTempName(copy, d)) {
      DropBackup(job);
      return ReportFileError(d, "No temporary name beside the destination");
    }
    if (job.download) {
      const int fetched = FetchWithModule(job.workFile, copy, job.fileSize, job.fileSize, job.fileDate, job.fileTime);
      if (fetched < 0) {
        DeleteFileA(copy);
        DropBackup(job);
        return ReportFileError(d, "The download failed");
      }
      // What came over the network must be what the installation recorded.
      std::uint32_t sum = 0, size = 0;
      if (job.checksum != 0 && (!FileChecksum(copy, sum, size) || sum != job.checksum)) {
        DeleteFileA(copy);
        DropBackup(job);
        return ReportFileError(job.workFile, "The downloaded file does not match its checksum");
      }
    } else {
      std::uint32_t sum = 0, size = 0;
      char from[kPathBuffer];
      std::strcpy(from, job.workFile);
      const CopyResult copied = CopyFileData(from, copy, false, job.fileSize, false, &sum, &size);
      if (copied != CopyResult::Copied) {
        DropBackup(job);
        if (copied == CopyResult::Stopped) return InstallStep::kStopped;  // the run stops at the instruction's end
        return ReportFileError(copied == CopyResult::NotCopied ? job.workFile : d, "The file could not be copied");
      }
      job.installedSize = size;
      job.installedChecksum = sum;
    }
    std::strcpy(job.workFile, copy);
  }
  bool replaced = false;
  // What the reader wrote is still the work file's content unless a hook had it (or it was copied).
  const bool crcKnown = job.extractedCrcKnown && !job.hookArgument[0] && !job.fromSource;
  JournalFileReplace(d, job.workFile, job.finalExisted, crcKnown ? &job.extractedCrc : nullptr);
  do {
    replaced = ReplaceInOneStep(job.workFile, d, job.finalExisted);
  } while (!replaced && AskFileInUse(d, true));
  if (!replaced) {
    const RestartSchedule scheduled = ReplaceAtRestart(false, false, job.workFile, d);
    if (scheduled == RestartSchedule::kAbandon) return InstallStep::kAbandon;
    if (scheduled == RestartSchedule::kNotScheduled) {
      DeleteFileA(job.workFile);
      g_engine.install.notReplaced = true;
    }
    SetVariable("INSTALL_RESULT", "I");
  }
  return InstallStep::kGoOn;
}

void RaiseSharedCount(const char* path, bool existed) {
  char name[kPathBuffer];
  CopyCut(name, sizeof name, path);
  LongPath(name);
  char text[kPathBuffer] = {};
  char type = '0';
  std::uint32_t count = 0;
  const bool counted = ReadRegistryValue(kLocalMachine, kSharedKey, text, name, type, sizeof text, true);
  if (counted) count = SharedCountFromText(text);
  const std::uint32_t next = RaisedSharedCount(count, existed);
  JournalSharedCount(name, counted, count, next);
  WriteRegistryValue(kLocalMachine, kSharedKey, name, kRegistryTypeNumber, &next, sizeof next, false);
}

}  // namespace vask::engine
