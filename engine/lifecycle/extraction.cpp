#include "lifecycle/extraction.h"

#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "files/file_io.h"
#include "files/make_directories.h"
#include "files/system_library.h"
#include "lifecycle/completion.h"
#include "lifecycle/extraction_rules.h"
#include "script/engine_script.h"
#include "script/header.h"
#include "ui/extract_list_dialog.h"
#include "ui/update_screen.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;
using fmt::MessageId;

// The save dialog's flags: OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST.
constexpr DWORD kSaveFlags = 0x806;
constexpr char kSaveFilter[] = "All files (*.*)\0*.*\0";
// The structure as Windows 95 and NT 4 know it; later systems take this size too.
constexpr DWORD kOpenFileNameSize = offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR);
// Numbered names tried for one entry whose name the directory already holds under another form.
constexpr int kMostRenames = 64;

fmt::HostParams& Params() { return *g_engine.host.params; }

HANDLE ArchiveHandle() { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(Params().archiveFile)); }

bool Stopping() { return Params().cancelRequested != 0 || Params().ioError != 0; }

// The header is read as for an installation (the language dialog included), then every
// instruction is visited without running it.
bool ListFiles(std::vector<ExtractEntry>& entries) {
  const RunMode mode = g_engine.host.runMode;
  g_engine.host.runMode = RunMode::Install;
  const StepResult header = ParseScriptHeader();
  g_engine.host.runMode = mode;
  if (header != StepResult::Continue) return false;
  // As for an installation: a run that never returns leaves a failure behind.
  WriteStatusFile(true, false);
  const bool packageItems = (g_engine.host.options & fmt::options::kPackageItems) != 0;
  std::uint8_t* at = nullptr;
  const WalkFault fault = ListExtractEntries(CurrentScript(), g_engine.script.pc, packageItems, Stopping, entries, &at);
  if (fault != WalkFault::None) {
    // What a damaged script lists is not to be trusted: nothing is extracted.
    ReportMalformedScript(at, fault);
    return false;
  }
  UpdateScreen(0);
  return true;
}

// Message 0 with the path; LastErrorText says why.
void ReportNotCreated(const std::string& path, const std::string& why) {
  ReportFailureText(FormatMessageText(Message(MessageId::CannotCreateFile), path.c_str()).c_str(), "The file %s %s",
                    path.c_str(), why.c_str());
}

enum class Written { Done, NotCreated, Incomplete };

// Creates `path` (replacing a file there), expands the entry's stored data into it and stamps
// its date and time. A file that was not read whole is deleted, never left looking complete.
Written WriteEntry(const ExtractEntry& e, const char* path) {
  const HANDLE file = FileOpen(path, FileMode::Write, true);
  if (file == INVALID_HANDLE_VALUE) {
    ReportNotCreated(path, "cannot be created");
    return Written::NotCreated;
  }
  DWORD length = 0;
  if (!CheckedStoredLength(e.dataStart, e.dataEnd, length)) {  // reported as a damaged script
    CloseHandle(file);
    DeleteFileA(path);
    return Written::NotCreated;
  }
  fmt::HostParams& p = Params();
  p.archivePosition = g_engine.host.dataBase + e.dataStart;
  SeekArchive();
  // With the record's checksum the host tells a damaged item (the retry question) from a good one.
  DWORD checksum = e.checksum;
  const bool read = ReadArchiveItem(ArchiveHandle(), file, length, &checksum);
  // A cancel during the read stops the host's reader without an error: the file is short then.
  const bool whole = read && !Stopping();
  if (whole) FileSetDosTime(file, e.date, e.time);
  CloseHandle(file);
  if (whole) return Written::Done;
  DeleteFileA(path);
  if (p.ioError != 0) {
    ReportFailureText(FormatMessageText(Message(MessageId::FileError), path).c_str(),
                      "The file %s could not be written whole and was deleted", path);
  } else {
    // Nothing was shown: the status file gives the cancelled run's message, the detail says where.
    KeepErrorDetail((std::string("Cancelled while writing ") + path + "; the part written was deleted").c_str());
  }
  return Written::Incomplete;
}

// Where a file lives: two names of one file (README.TXT and its short name README~1.TXT, or
// names that differ only in case beyond ASCII) give the same identity.
struct FileIdentity {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const FileIdentity&) const = default;
};

bool IdentityOf(const char* path, FileIdentity& out) {
  const HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (ok) out = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return ok;
}

bool WrittenBefore(const char* path, const std::vector<FileIdentity>& written) {
  FileIdentity id;
  if (!IdentityOf(path, id)) return false;
  for (const FileIdentity& w : written)
    if (w == id) return true;
  return false;
}

// Every entry into the target directory, in list order. A name the directory cannot take is
// refused and one already written this run gets a numbered name; either way the rest goes on.
// A file that cannot be created makes the run fail, but only once every entry was tried: the
// host's reader reads nothing while cancelRequested is set.
void ExtractIntoDirectory(const std::vector<ExtractEntry>& entries, const std::string& directory) {
  bool failed = false;
  ExtractNames names;
  std::vector<FileIdentity> written;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (Stopping()) break;
    const ExtractEntry& e = entries[i];
    if (i == 0) {
      if (const std::optional<std::string> root = ExtractTargetPath(directory, "")) MakeDirectories(root->c_str());
    }
    const std::string listed = ExtractTargetPath(directory, e.name).value_or(directory + "\\" + e.name);
    const NameCheck check = CheckExtractName(e.name);
    if (!check.ok) {
      ReportNotCreated(listed, std::string("is refused: its name ") + check.why);
      failed = true;
      continue;
    }
    std::optional<std::string> path;
    for (int tries = 0; tries < kMostRenames; ++tries) {
      path = ExtractTargetPath(directory, names.Claim(check.name));
      if (!path || !WrittenBefore(path->c_str(), written)) break;
    }
    if (!path) {
      ReportNotCreated(listed, "is refused: its path is longer than 255 characters");
      failed = true;
      continue;
    }
    const Written w = WriteEntry(e, path->c_str());
    if (w == Written::NotCreated) failed = true;
    if (w != Written::Done) continue;
    FileIdentity id;
    if (IdentityOf(path->c_str(), id)) written.push_back(id);
  }
  if (failed) Params().cancelRequested = 1;
}

using GetSaveFileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEA);

// The system's save dialog for one entry; false when the user cancelled it (or it is missing).
bool AskWhere(GetSaveFileNameFn ask, const ExtractEntry& e, char (&path)[kPathBuffer]) {
  CopyCut(path, sizeof path, SaveDialogName(e.name));
  OPENFILENAMEA dialog;
  std::memset(&dialog, 0, sizeof dialog);
  dialog.lStructSize = kOpenFileNameSize;
  dialog.hwndOwner = g_engine.host.mainWindow;
  dialog.hInstance = g_engine.host.hostInstance;
  dialog.lpstrFilter = kSaveFilter;
  dialog.lpstrFile = path;
  dialog.nMaxFile = sizeof path;
  dialog.Flags = kSaveFlags;
  return ask && ask(&dialog) != 0;
}

// The list, then one save dialog per selected entry; a cancelled save dialog skips its entry.
bool ExtractWithDialogs(const std::vector<ExtractEntry>& entries) {
  // Cut as the dialogs' texts are (UiState's size).
  char prompt[sizeof UiState::pathDialogPrompt];
  CopyCut(prompt, sizeof prompt, Message(MessageId::ExtractPrompt));
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const ExtractEntry& e : entries) lines.push_back(ExtractListLine(e));
  ExtractListRequest request;
  request.title = "";
  request.prompt = prompt;
  request.lines = &lines;
  if (ShowExtractListDialog(request) != IDOK) {
    g_engine.host.userLeft = true;
    return false;
  }
  // Loaded when needed, so that the engine imports nothing Windows 95 and NT 4 lack; from the
  // system directory, never from beside the installer.
  const HMODULE library = LoadSystemLibrary("COMDLG32.DLL");
  const auto ask = library ? reinterpret_cast<GetSaveFileNameFn>(
                                 reinterpret_cast<void*>(GetProcAddress(library, "GetSaveFileNameA")))
                           : nullptr;
  for (int index : request.selected) {
    if (Stopping()) break;
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) continue;
    char path[kPathBuffer];
    if (!AskWhere(ask, entries[static_cast<std::size_t>(index)], path)) continue;
    WriteEntry(entries[static_cast<std::size_t>(index)], path);
  }
  if (library) FreeLibrary(library);
  return true;
}

}  // namespace

bool RunExtraction() {
  std::vector<ExtractEntry> entries;
  if (!ListFiles(entries)) return false;
  const std::string directory = ExtractTargetDirectory(g_engine.host.extractTarget);
  if (directory.empty()) return ExtractWithDialogs(entries);
  ExtractIntoDirectory(entries, directory);
  return true;
}

}  // namespace vask::engine
