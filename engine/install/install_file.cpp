// Installing one file, in the order its steps must run, and the wildcard walk over a directory.
#include "install/install_file.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "archive/archive_reader.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "files/access_check.h"
#include "files/file_io.h"
#include "files/file_missing.h"
#include "files/find_entry.h"
#include "files/make_directories.h"
#include "files/paths.h"
#include "files/temp_names.h"
#include "install/downloads.h"
#include "install/install_job.h"
#include "install/install_rules.h"
#include "install/replace_file.h"
#include "log/install_log.h"
#include "ui/dialog_helpers.h"
#include "ui/file_progress.h"
#include "ui/shorten_path.h"
#include "ui/update_screen.h"
#include "variables/variables.h"
#include "variables/whole_expansion.h"
#include "vask/format/install_file_record.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

namespace fmt = vask::format;
namespace inf = fmt::layout::install_file;

// The rule shares its byte with other flags, so it is masked out but not shifted; compare it only
// with the kDate constants.
std::uint8_t InstallJob::dateRule() const { return fileFlags & inf::kDateRuleMask; }

namespace {

// A reference to the host's own block: changes to options, bytesDone or archivePosition are seen
// at once by everything else that uses it.
fmt::HostParams& Params() { return *g_engine.host.params; }
bool Stopping() { return Params().cancelRequested != 0 || Params().ioError != 0; }
bool ShowsProgress(const InstallJob& job) { return !(job.fileFlags & inf::kNoProgress) && Params().silent == 0; }

InstallStep ReportCannotCreate(const char* path) {
  ReportFailureText(FormatMessageText(Message(fmt::MessageId::CannotCreateFile), path).c_str(),
                    "The file %s cannot be written", path);
  return InstallStep::kAbandon;
}

// A path that does not fit the engine's buffers is refused, never cut: a cut path names another file.
InstallStep RefuseLongPath(const std::string& path) {
  ReportFailureText(FormatMessageText(Message(fmt::MessageId::FileError), path.c_str()).c_str(),
                    "A path is longer than 255 characters: %.200s...", path.c_str());
  return InstallStep::kAbandon;
}

bool ExpandPath(char* out, const std::string& source) {
  return ExpandWhole(g_engine.variables, out, source.c_str(), kPathBuffer);
}

// A destination that depends on the current drive and directory (a variable left unset, a
// mistyped name) would scatter the files wherever the process happens to stand: message 26 with
// the path, and the run ends.
InstallStep RefuseRelativeDestination(const char* path) {
  ReportFailureText(FormatMessageText(Message(fmt::MessageId::FileError), path).c_str(),
                    "The destination \"%.200s\" is not a full path (no drive and no \\\\server\\share)", path);
  return InstallStep::kAbandon;
}

// The script's view of how the file fared. InstallOneFile empties it at the start, then sets "E"
// when an existing file rules out the install and "D" when the date rule does.
void SetResult(const char* value) { SetVariable("INSTALL_RESULT", value); }

// Builds the line from caption, description, suffix and destination and keeps it in the job, even
// when nothing is shown. The caption's length is kept as well, so that step 21 can exchange the
// caption alone.
void ShowStatus(InstallJob& job) {
  char description[kPathBuffer];
  Expand(description, job.description.c_str(), sizeof description);
  // A skip outranks a download, so a package item that is not needed is announced as skipped.
  const fmt::MessageId caption = job.skipped                             ? fmt::MessageId::SkipCaption
                                 : job.download || job.packageItem ? fmt::MessageId::DownloadCaption
                                                                    : fmt::MessageId::CopyingCaption;
  char shown[kPathBuffer];
  std::strcpy(shown, job.destinationPath);
  // Shortening works on the copy, as destinationPath is still needed whole for placing and
  // logging. It needs the engine's own text line to fit the path to, hence the test for the
  // window.
  if (!ProgressModuleLoaded() && ProgressWindow()) ShortenPath(ProgressTextLine(), shown, sizeof shown);
  job.status = StatusText(Message(caption), description, Message(fmt::MessageId::CaptionSuffix), shown);
  job.captionLength = std::strlen(Message(caption));
  if (ShowsProgress(job)) {
    ShowProgressText(job.status.c_str());
    // Messages are handled here so that the new text can be painted and a press on Cancel taken
    // in.
    PumpMessages();
  }
}

// Step 15: a file that is not installed.
InstallStep FinishSkipped(InstallJob& job) {
  if (job.engineTemp) DeleteFileA(job.workFile);
  if (job.sharedCounted) {
    if (!job.support) LogFileInstalled(job.destinationPath, job.existedBefore);
    if (g_engine.host.runMode != RunMode::Test) RaiseSharedCount(job.destinationPath, true);
  }
  if (Params().options & fmt::options::kProgressByBytes) Params().bytesDone += job.fileSize;
  return InstallStep::kGoOn;
}

// Step 20: the stored data into the working file. kStopped when the run stops (the working file
// is gone).
InstallStep Extract(InstallJob& job, HANDLE target) {
  fmt::HostParams& p = Params();
  const std::uint32_t saved = p.options;
  if ((job.sourceFlags & inf::kNoPackageUncounted) || job.packageItem) p.options &= ~fmt::options::kProgressByBytes;
  HANDLE source = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(p.archiveFile));
  HANDLE companion = INVALID_HANDLE_VALUE;
  if (job.packageItem) {
    const InstallStep opened = OpenPackageItem(job, saved, companion);
    if (opened != InstallStep::kGoOn) {
      p.options = saved;
      CloseHandle(target);
      DeleteFileA(job.workFile);
      return opened;
    }
    source = companion;
  }
  DWORD checksum = job.checksum;
  const bool read = ReadArchiveItem(source, target, job.sourceLength, &checksum, &job.fileSize);
  p.options = saved;
  FileSetDosTime(target, job.fileDate, job.fileTime);
  if (companion != INVALID_HANDLE_VALUE) CloseHandle(companion);
  CloseHandle(target);
  if (!read && job.packageItem) ForgetPackage();
  if (Stopping() || !read) {
    DeleteFileA(job.workFile);
    return InstallStep::kStopped;
  }
  job.extractedCrcKnown = true;
  job.extractedCrc = checksum;
  return InstallStep::kGoOn;
}

// The run is stopping (Cancel, a failed write): the working file goes unless it is the machine's own.
bool StoppedBeforePlacing(const InstallJob& job) {
  if (!Stopping()) return false;
  if (job.engineTemp) DeleteFileA(job.workFile);
  return true;
}

// Step 22: the hook module may look at the file and reject it.
InstallStep CallHook(InstallJob& job) {
  const HookFn hook = g_engine.modules.hookEntry;
  if (job.hookArgument[0] == 0 || !hook) return InstallStep::kGoOn;
  char copy[kPathBuffer];
  std::strcpy(copy, job.workFile);
  char error[kPathBuffer] = {};
  const std::int32_t verdict =
      hook(job.workFile, job.hookArgument, copy, const_cast<const char* const*>(g_engine.script.messageTable), error);
  if (verdict == 0) return InstallStep::kGoOn;
  error[sizeof error - 1] = 0;
  copy[sizeof copy - 1] = 0;
  // The rejected file goes; a file of the machine that was only looked at stays.
  if (job.engineTemp) DeleteFileA(job.workFile);
  if (copy[0] != 0 && lstrcmpiA(copy, job.workFile) != 0) DeleteFileA(copy);
  ReportFailureText(error, "The hook module rejected %s: %s", job.destinationPath, error);
  // The installation did not do what it was asked: it ends as failed, not as finished.
  return InstallStep::kAbandon;
}

InstallStep InstallOneFile(InstallJob& job) {
  fmt::HostParams& p = Params();
  const bool test = g_engine.host.runMode == RunMode::Test;
  // 1.
  job.fromSource = job.fileFlags & inf::kFromSource;
  job.support = job.fileFlags & inf::kSupport;
  job.versionChecked = job.fileFlags & inf::kVersionChecked;
  job.sharedCounted = (job.fileFlags & inf::kShared) && g_engine.host.platform.windows4OrLater;
  // 2.
  SetResult("");
  // 3.
  char backupDirectory[kPathBuffer];
  GetVariable("BACKUPDIR", backupDirectory);
  job.backupsOn = backupDirectory[0] != 0;
  // 4.
  if (!ExpandPath(job.destinationPath, job.destination)) return RefuseLongPath(job.destinationPath);
  if (!IsFullDestination(job.destinationPath)) return RefuseRelativeDestination(job.destinationPath);
  // 5.
  job.packageItem = fmt::DataFormOf(job.fileFlags, job.sourceFlags, p.options & fmt::options::kPackageItems) ==
                    fmt::FileDataForm::kPackage;
  if (job.packageItem && CompareBeforeCopy(job)) job.skipped = true;
  // 6.
  job.existedBefore = !FileMissing(job.destinationPath);
  // 7.
  if (job.dateRule() == inf::kDateOnlyIfMissing && job.existedBefore) {
    SetResult("E");
    job.skipped = true;
  }
  // 8. A support file is installed in a test run too, so its directories are needed then as well.
  if (!test || job.support) MakeDirectories(job.destinationPath);
  // 9.
  Expand(job.hookArgument, job.hook.c_str(), sizeof job.hookArgument);
  // 10.
  if (job.fromSource && (!test || job.support)) {
    if (!ExpandPath(job.workFile, job.source)) return RefuseLongPath(job.workFile);
    job.download = IsDownloadAddress(job.workFile);
  } else {
    job.engineTemp = true;
    // Outside a test run the name is only chosen here; step 18 creates the file under it, or under
    // the next free one.
    const bool named = test ? SystemTempFile(job.workFile, "NPD") : NextTempName(job.workFile, job.destinationPath);
    if (!named) return ReportCannotCreate(job.destinationPath);
  }
  // 11.
  if ((job.dateRule() == inf::kDateNewerOrEqual || job.dateRule() == inf::kDateNewer) && !job.skipped &&
      DateRuleRefuses(job)) {
    SetResult("D");
    job.skipped = true;
  }
  // 12.
  if (!ProgressModuleLoaded()) {
    if (ProgressWindow())
      InvalidateProgressWindow();
    else if (ShowsProgress(job))
      OpenProgressWindowForFile();
  }
  // 13, 14.
  ShowStatus(job);
  // 15.
  if (job.skipped) return FinishSkipped(job);
  // 16.
  // A missing destination has no security descriptor to deny access with.
  if (g_engine.host.platform.windowsNT && job.existedBefore && AccessDenied(job.destinationPath)) {
    if (job.engineTemp) DeleteFileA(job.workFile);
    return ReportCannotCreate(job.destinationPath);
  }
  // 17.
  if (!job.support) LogChooseTarget(job.destinationPath);
  // 18.
  HANDLE target = INVALID_HANDLE_VALUE;
  if (!job.fromSource) {
    target = job.engineTemp && !test ? CreateTempFile(job.workFile) : FileOpen(job.workFile, FileMode::Write, true);
    if (target == INVALID_HANDLE_VALUE) return ReportCannotCreate(job.destinationPath);
    if (job.packageItem) {
      job.sourceLength = job.dataEnd;
    } else {
      DWORD length = 0;
      if (!CheckedStoredLength(job.dataStart, job.dataEnd, length)) {
        CloseHandle(target);
        DeleteFileA(job.workFile);
        return InstallStep::kAbandon;
      }
      job.sourceLength = length;
      p.archivePosition = g_engine.host.dataBase + job.dataStart;
      SeekArchive();
    }
  } else {
    job.sourceLength = job.fileSize;
  }
  job.installedSize = job.fileSize;
  job.installedChecksum = job.checksum;
  // 19.
  NoteCurrentFile(p.bytesDone, job.fileSize);
  // 20.
  if (!job.fromSource) {
    const InstallStep extracted = Extract(job, target);
    if (extracted == InstallStep::kAbandon) return extracted;
    if (extracted == InstallStep::kStopped) return InstallStep::kGoOn;  // the run ends after the instruction
  }
  // 21.
  if (ShowsProgress(job)) {
    if (job.hookArgument[0] != 0) {
      const std::size_t from = job.captionLength < job.status.size() ? job.captionLength : job.status.size();
      ShowProgressText((std::string(Message(fmt::MessageId::HookCaption)) + job.status.substr(from)).c_str());
      if ((p.options & fmt::options::kProgressByBytes) && !(job.sourceFlags & inf::kNoPackageUncounted) &&
          !job.packageItem && !job.download)
        p.bytesDone = CurrentFileStart() + job.fileSize;
    }
    if (!ProgressModuleLoaded()) InvalidateProgressWindow();
    UpdateScreen(1);
  }
  // 22. A Cancel confirmed while the display or the hook had the file (complete, not in place yet)
  // stops here: nothing of the machine changes after the user chose to leave.
  if (StoppedBeforePlacing(job)) return InstallStep::kGoOn;
  if (const InstallStep hooked = CallHook(job); hooked != InstallStep::kGoOn) return hooked;
  if (StoppedBeforePlacing(job)) return InstallStep::kGoOn;
  // 23.
  const InstallStep placed = !test && job.versionChecked ? PlaceFileVersioned(job) : PlaceFilePlain(job);
  if (placed == InstallStep::kAbandon) return placed;
  if (placed == InstallStep::kStopped) return InstallStep::kGoOn;  // nothing changed, the run ends now
  // 24.
  if (job.fromSource && job.versionChecked) p.bytesDone += job.sourceLength;
  // 25.
  if (job.sharedCounted && !test) RaiseSharedCount(job.destinationPath, job.finalExisted);
  // 26.
  if ((job.sourceFlags & inf::kSelfRegister) && !test) {
    char path[kPathBuffer];
    std::strcpy(path, job.destinationPath);
    ShortPath(path);
    g_engine.install.selfRegisterQueue.emplace_back(path);
  }
  // 27.
  if (job.support) return InstallStep::kGoOn;
  // 28.
  if (g_engine.install.ignoredInUse || g_engine.install.notReplaced)
    LogInUse(job.destinationPath);
  else
    LogFileInstalled(job.destinationPath, job.existedBefore);
  // 29.
  if (job.backupMade) {
    if (job.backupSize == job.installedSize && job.backupChecksum == job.installedChecksum)
      DeleteFileA(job.backupPath);
    else
      LogBackup(job.backupPath);
  }
  return InstallStep::kGoOn;
}

// The job of the instruction's record, as the format library reads it.
InstallJob JobOf(const fmt::InstructionView& running) {
  InstallJob job;
  const fmt::InstallFileRecord record = fmt::ReadInstallFileRecord(running).value_or(fmt::InstallFileRecord{});
  job.fileFlags = record.fileFlags;
  job.sourceFlags = record.sourceFlags;
  job.dataStart = record.dataStart;
  job.dataEnd = record.dataEnd;
  job.fileDate = record.fileDate;
  job.fileTime = record.fileTime;
  job.fileSize = record.fileSize;
  job.version.high = record.version.high;
  job.version.low = record.version.low;
  job.version.os = record.version.os;
  job.version.type = record.version.type;
  job.version.subtype = record.version.subtype;
  job.checksum = record.checksum;
  job.destination = record.destination;
  job.description = record.description;
  job.hook = record.hook;
  job.source = record.source;
  return job;
}

// Every file `pattern` finds, and with recursion those of its subdirectories.
InstallStep ExpandFilePattern(const fmt::InstructionView& running, const std::string& pattern, std::size_t baseLength) {
  const InstallJob model = JobOf(running);
  FindEntry entry;
  const bool found = FindEntryFirst(pattern.c_str(), 0, entry) == 0;
  bool nothingTaken = found;
  for (bool more = found; more; more = FindEntryNext(entry) == 0) {
    const std::optional<std::string> path = PatternEntryPath(pattern, entry.name);
    const bool directory = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (directory && entry.name[0] == '.') continue;
    if (directory && !(model.sourceFlags & inf::kRecurse)) continue;
    nothingTaken = false;
    if (!path) {
      FindEntryEnd(entry);
      return RefuseLongPath(PatternEntryPath(pattern, "").value_or(pattern) + entry.name);
    }
    InstallStep result = InstallStep::kGoOn;
    if (directory) {
      const std::optional<std::string> inner = SubdirectoryPattern(*path, pattern);
      result = inner ? ExpandFilePattern(running, *inner, baseLength) : RefuseLongPath(*path + "\\");
    } else {
      const std::optional<std::string> destination = PatternFileDestination(model.destination, *path, baseLength);
      if (!destination) {
        result = RefuseLongPath(*path);
      } else {
        InstallJob job = JobOf(running);
        job.destination = *destination;
        job.hook.clear();
        job.source = EscapePercent(*path);  // expanded again as the file's source: kept as found
        result = InstallOneFile(job);
      }
    }
    if (result != InstallStep::kGoOn) {
      FindEntryEnd(entry);
      return result;
    }
  }
  FindEntryEnd(entry);
  if (nothingTaken) {
    // An empty source directory is reproduced as an empty destination directory.
    char directory[kPathBuffer];
    const std::string made = model.destination + EscapePercent(std::string_view(pattern).substr(baseLength));
    if (!ExpandPath(directory, made)) return RefuseLongPath(directory);
    if (!IsFullDestination(directory)) return RefuseRelativeDestination(directory);
    if (g_engine.host.runMode != RunMode::Test) MakeDirectories(directory);
  }
  return InstallStep::kGoOn;
}

}  // namespace

InstallStep RunInstallFile(const fmt::InstructionView& running) {
  // The interpreter runs this for the two Install File opcodes only, whose records always read.
  const fmt::InstallFileRecord record = fmt::ReadInstallFileRecord(running).value_or(fmt::InstallFileRecord{});
  if (!record.wildcard()) {
    InstallJob job = JobOf(running);
    return InstallOneFile(job);
  }
  char pattern[kPathBuffer];
  if (!ExpandWhole(g_engine.variables, pattern, record.source, sizeof pattern)) return RefuseLongPath(pattern);
  return ExpandFilePattern(running, pattern, PatternBaseLength(pattern));
}

// Both marks are engine-wide and step 28 reads them to choose the log record, so one left over
// from an earlier instruction would log a normally placed file as in use.
void ClearInstructionMarks() {
  g_engine.install.ignoredInUse = false;
  g_engine.install.notReplaced = false;
}

}  // namespace vask::engine
