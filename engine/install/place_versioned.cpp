// Version resources and the version installer's way of putting a file in place.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/message_format.h"
#include "files/executable.h"
#include "files/file_missing.h"
#include "files/path_names.h"
#include "files/paths.h"
#include "files/temp_names.h"
#include "install/replace_file.h"
#include "log/install_log.h"
#include "log/undo_journal.h"
#include "variables/variables.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {
namespace {

namespace inf = vask::format::layout::install_file;

constexpr std::size_t kVersionBuffer = 260;

bool SameNoCase(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

// `path` without its last component and the backslash before it; a drive root keeps its backslash.
std::string DirectoryOf(const char* path) {
  // In C:\WIN\A.DLL the name starts at 7, so 6 characters stay: C:\WIN. In C:\A.DLL it starts at
  // 3, 2 stay, and C: gets its backslash back, since C: alone means the current directory of that
  // drive.
  const char* name = FileNamePart(path);
  std::size_t length = static_cast<std::size_t>(name - path);
  if (length > 0) --length;  // the backslash
  std::string directory(path, length);
  if (directory.size() == 2 && directory[1] == ':') directory += '\\';
  return directory;
}

std::string Joined(const std::string& directory, const char* name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + name;
}

void ShortenInPlace(char* buffer, const std::string& from) {
  CopyCut(buffer, kPathBuffer, from);
  ShortPath(buffer);
}

void DeleteInstallerTemp(const char* directory, const char* name, DWORD result) {
  // VerInstallFile gives its leftover temporary file's name without a directory, so it is looked
  // for in the destination directory.
  if ((result & kVifTempFile) && name[0] != 0) DeleteFileA(Joined(directory, name).c_str());
}

// One call of the version installer, with the names the platform's installer expects.
DWORD VersionInstall(bool win32new, DWORD flags, const char* sourceName, const char* name, const char* sourceDir,
                     const char* destDir, const char* currentDir, char* tempName) {
  UINT tempLength = kVersionBuffer;
  tempName[0] = 0;
  if (win32new) {
    const std::string target = Joined(destDir, name);
    char installAs[kPathBuffer];
    std::string temporary;
    if (!FileMissing(target.c_str())) {
      // The installer deletes the file and creates it again under the name it is given: the name
      // the file carries now (its long form), so that a long-named library keeps its name.
      CopyCut(installAs, kPathBuffer, target);
      LongPath(installAs);
      std::memmove(installAs, FileNamePart(installAs), std::strlen(FileNamePart(installAs)) + 1);
    } else {
      char fresh[kPathBuffer];
      if (!MakeTempName(fresh, target.c_str())) return kVifFileInUse;
      temporary = fresh;
      std::strcpy(installAs, FileNamePart(fresh));
    }
    std::string src = sourceName, q = sourceDir, e = destDir, c = currentDir;
    DWORD r = VerInstallFileA(flags, src.data(), installAs, q.data(), e.data(), c.data(), tempName, &tempLength);
    if (!temporary.empty() && !(r & kVifNotInstalledMask) && !FileMissing(temporary.c_str()) &&
        !MoveFileA(temporary.c_str(), target.c_str()))
      r |= kVifFileInUse;
    return r;
  }
  char q[kPathBuffer], e[kPathBuffer], c[kPathBuffer];
  ShortenInPlace(q, sourceDir);
  ShortenInPlace(e, destDir);
  ShortenInPlace(c, currentDir);
  std::string src = sourceName, n = name;
  return VerInstallFileA(flags, src.data(), n.data(), q, e, c, tempName, &tempLength);
}

}  // namespace

bool ReadVersionRecord(const char* path, VersionRecord& out) {
  // Reset first, so a false return still leaves `win32` set and the default translation, with no
  // data from an earlier call.
  out = VersionRecord{};
  out.win32 = IsWin32Executable(path);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(const_cast<char*>(path), &handle);
  if (size == 0 || size > kWorkBufferSize) return false;
  WorkBuffer::Lease lease = g_engine.work.Acquire("a version resource");
  // Backs the read when the shared work buffer gives no memory. `fixed` and `translation` point
  // into the block in use, so their values are copied to `out` before it goes.
  std::string own;
  char* data = lease.data();
  if (!data) {
    own.resize(size);
    data = own.data();
  }
  if (!GetFileVersionInfoA(const_cast<char*>(path), 0, size, data)) return false;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data, const_cast<char*>("\\"), reinterpret_cast<void**>(&fixed), &length) || !fixed ||
      length < sizeof(VS_FIXEDFILEINFO))
    return false;
  out.high = fixed->dwFileVersionMS;
  out.low = fixed->dwFileVersionLS;
  out.os = fixed->dwFileOS;
  out.type = fixed->dwFileType;
  out.subtype = fixed->dwFileSubtype;
  DWORD* translation = nullptr;
  if (VerQueryValueA(data, const_cast<char*>("\\VarFileInfo\\Translation"), reinterpret_cast<void**>(&translation),
                     &length) &&
      translation && length >= 4)
    out.translation = *translation;  // language in the low half, code page in the high half
  return true;
}

bool NewerVersion(const VersionRecord* freshRecord, const char* freshPath, const char* existingPath) {
  VersionRecord existing;
  if (!ReadVersionRecord(existingPath, existing)) return true;
  VersionRecord fresh;
  if (freshRecord) {
    fresh = *freshRecord;
    // The given record takes the existing file's kind, so the kind cannot decide against it in
    // VersionIsNewer.
    fresh.win32 = existing.win32;
  } else if (!ReadVersionRecord(freshPath, fresh)) {
    return true;
  }
  return VersionIsNewer(fresh, existing);
}

InstallStep PlaceFileVersioned(InstallJob& job) {
  char* d = job.destinationPath;
  const std::string p = DirectoryOf(d);
  const std::string n = FileNamePart(d);
  char windows[MAX_PATH] = {}, system[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, sizeof windows);
  GetSystemDirectoryA(system, sizeof system);
  bool inWinSys = SameNoCase(p.c_str(), windows) || SameNoCase(p.c_str(), system);

  const bool win32new = IsWin32Executable(job.workFile);
  char current[kVersionBuffer] = {}, suggested[kVersionBuffer] = {};
  UINT currentLength = sizeof current, suggestedLength = sizeof suggested;
  VerFindFileA(inWinSys ? VFFF_ISSHAREDFILE : 0, const_cast<char*>(n.c_str()), const_cast<char*>(p.c_str()),
               const_cast<char*>(p.c_str()), current, &currentLength, suggested, &suggestedLength);
  std::string c = current, e = suggested;
  if (!inWinSys) {
    c = e = p;
  } else {
    if (SameNoCase(c.c_str(), p.c_str()) && job.fromSource) c.clear();
    if (!g_engine.host.platform.windows95Family && !win32new && SameNoCase(e.c_str(), system) &&
        SameNoCase(c.c_str(), system))
      c.clear();
    if (SameNoCase(e.c_str(), windows)) {
      char parent[MAX_PATH];
      std::strcpy(parent, system);
      CutLastComponent(parent);
      inWinSys = SameNoCase(windows, parent);
    }
  }
  if (job.sourceFlags & inf::kNoSystemDirRule) inWinSys = false;
  if (e.empty()) e = p;

  const std::string finalPath = Joined(e, n.c_str());
  if (finalPath.size() >= static_cast<std::size_t>(kPathBuffer))
    return ReportFileError(finalPath.c_str(), "The suggested destination is longer than 255 characters");
  std::strcpy(d, finalPath.c_str());
  std::string existingCopy;
  if (!c.empty()) {  // with no current directory there is no copy: "\NAME" would be a root file
    existingCopy = Joined(c, n.c_str());
    SetFileAttributesA(existingCopy.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  if (job.backupsOn && !c.empty() && (inWinSys || c == e)) MakeBackup(job, existingCopy.c_str());
  if (StoppedAfterBackup(job)) return InstallStep::kStopped;

  const std::string q = DirectoryOf(job.workFile);
  const std::string r = FileNamePart(job.workFile);
  job.finalExisted = !FileMissing(d);

  DWORD result = 0;
  char tempName[kVersionBuffer];
  // The version installer may also remove the copy it found elsewhere.
  if (!existingCopy.empty() && !SameNoCase(existingCopy.c_str(), d)) JournalFileBefore(existingCopy.c_str());
  JournalFileReplace(d, job.workFile, job.finalExisted);
  do {
    const DWORD flags = inWinSys ? 0 : VIFF_DONTDELETEOLD;
    result = VersionInstall(win32new, flags, r.c_str(), n.c_str(), q.c_str(), e.c_str(), c.c_str(), tempName);
    DeleteInstallerTemp(e.c_str(), tempName, result);
    if (ForceAfterLanguageDifference(result)) {
      result = VersionInstall(win32new, flags | VIFF_FORCEINSTALL, r.c_str(), n.c_str(), q.c_str(), e.c_str(),
                              c.c_str(), tempName);
      DeleteInstallerTemp(e.c_str(), tempName, result);
    }
    result = WithFileInUse(result, !FileMissing(d) && !(GetFileAttributesA(d) & FILE_ATTRIBUTE_DIRECTORY));
  } while (AskFileInUse(d, (result & kVifFileInUse) != 0));

  bool keepWork = false;
  if (VersionInstallerKept(result)) {
    if (result & kVifFileInUse) {
      const RestartSchedule s = ReplaceAtRestart(true, job.fromSource, job.workFile, d);
      if (s == RestartSchedule::kAbandon) return InstallStep::kAbandon;
      keepWork = s == RestartSchedule::kScheduled && !job.fromSource;
      if (s == RestartSchedule::kNotScheduled) g_engine.install.notReplaced = true;
      SetVariable("INSTALL_RESULT", "I");
    } else {
      SetVariable("INSTALL_RESULT", "V");
      LogVersionRefusal(job.sharedCounted);
    }
    if (job.backupMade) {
      DeleteFileA(job.backupPath);
      job.backupMade = false;
    }
  }
  if (!job.fromSource && !keepWork) DeleteFileA(job.workFile);
  return InstallStep::kGoOn;
}

}  // namespace vask::engine
