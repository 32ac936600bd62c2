#include "sysconfig/file_search.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "files/drives.h"
#include "files/path_names.h"
#include "sysconfig/builtins.h"
#include "ui/busy_dialog.h"
#include "variables/variables.h"

namespace vask::engine {
namespace {

constexpr std::size_t kPathLimit = 255;

// The depth-first search of `directory` (without a trailing backslash) at `depth`.
bool SearchDirectory(const std::string& directory, unsigned depth, const FileSearchRequest& request,
                     std::string& found) {
  std::string pattern;
  if (!JoinBounded(directory, "*.*", kPathLimit, pattern)) return false;
  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;  // unreadable: passed over
  bool hit = false;
  do {
    const bool isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    std::string path;
    if (isDirectory) {
      if (data.cFileName[0] == '.' || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
      if (DescendInto(depth, request.drives.depthLimit) && JoinBounded(directory, data.cFileName, kPathLimit, path))
        hit = SearchDirectory(path, depth + 1, request, found);
    } else if (lstrcmpiA(data.cFileName, request.name.c_str()) == 0 &&
               JoinBounded(directory, data.cFileName, kPathLimit, path)) {
      found = path;
      hit = true;
    }
  } while (!hit && FindNextFileA(search, &data));
  FindClose(search);
  return hit;
}

std::string SearchDrives(const FileSearchRequest& request) {
  std::string found;
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (int drive = 0; drive < 26 && found.empty(); ++drive) {
    const unsigned type = DriveType(drive);
    if ((type == DRIVE_FIXED && request.drives.fixed) || (type == DRIVE_REMOTE && request.drives.remote))
      SearchDirectory(std::string(1, static_cast<char>('A' + drive)) + ":", 0, request, found);
  }
  SetErrorMode(oldMode);
  return found;
}

std::string SearchPathList(const FileSearchRequest& request) {
  std::string list = request.directories;
  if (list.empty()) {
    const DWORD needed = GetEnvironmentVariableA("PATH", nullptr, 0);
    if (needed == 0) return std::string();
    list.resize(needed);
    const DWORD n = GetEnvironmentVariableA("PATH", list.data(), needed);
    list.resize(n < needed ? n : 0);
  }
  for (const std::string& directory : SearchPathDirectories(list)) {
    std::string path;
    if (!JoinBounded(directory, request.name, kPathLimit, path)) continue;
    WIN32_FIND_DATAA data;
    const HANDLE search = FindFirstFileA(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) continue;
    FindClose(search);
    return path;
  }
  return std::string();
}

// The found path (its directory part when asked) or the default, into the variable.
void StoreResult(const char* variable, std::string found, bool directoryPart, const char* fallback) {
  char value[kVariableValueSlot];
  if (found.empty()) {
    lstrcpynA(value, fallback, sizeof value);
  } else {
    lstrcpynA(value, found.c_str(), sizeof value);
    if (directoryPart) CutLastComponent(value);
  }
  SetVariable(variable, value);
}

}  // namespace

std::string SearchForFile(const FileSearchRequest& request) {
  if (request.name.empty()) return std::string();
  return request.kind == FileSearchRequest::Kind::Drives ? SearchDrives(request) : SearchPathList(request);
}

namespace {

// The search the busy dialog runs: its fields in UiState name the file and the drives, but not the
// depth limit or the directory list, so the whole request waits here while the dialog is up.
const FileSearchRequest* g_pendingSearch = nullptr;

void RunPendingSearch(BusyOperation operation) {
  UiState& ui = g_engine.ui;
  const bool drives = operation == BusyOperation::DriveSearch;
  if (!g_pendingSearch || (operation != BusyOperation::PathListSearch && !drives)) return;
  lstrcpynA(ui.busyResult, SearchForFile(*g_pendingSearch).c_str(), sizeof ui.busyResult);
}

}  // namespace

std::string RunFileSearch(const FileSearchRequest& request, const char* waitText) {
  UiState& ui = g_engine.ui;
  const bool drives = request.kind == FileSearchRequest::Kind::Drives;
  lstrcpynA(ui.busyText, waitText ? waitText : "", sizeof ui.busyText);
  ui.busyOperation = static_cast<std::uint8_t>(drives ? BusyOperation::DriveSearch : BusyOperation::PathListSearch);
  lstrcpynA(ui.searchName, request.name.c_str(), sizeof ui.searchName);
  ui.searchOptions = static_cast<std::uint8_t>((request.drives.remote ? (request.drives.fixed ? 0x04 : 0x02) : 0));
  g_pendingSearch = &request;
  SetBusyOperationRunner(RunPendingSearch);
  RunWithBusyDialog(g_engine.host.mainWindow);  // shows the text when there is one (not silent, for the drives)
  g_pendingSearch = nullptr;
  ui.busyText[0] = 0;
  return ui.busyResult;
}

}  // namespace vask::engine

using namespace vask::engine;

// f13: fields flags, variable, file name, default, wait text. Searches the fixed and network
// drives the flags choose, to the depth they give, for the file; stores its path (or directory)
// or the default.
VASK_BUILT_IN(13) {
  const auto flags = static_cast<std::uint32_t>(args.Number("flags"));
  char name[kVariableValueSlot], file[kVariableValueSlot], fallback[kVariableValueSlot], wait[kVariableValueSlot];
  args.Copy("variable", name, sizeof name);
  args.Copy("file name", file, sizeof file);
  args.Copy("default", fallback, sizeof fallback);
  args.Copy("wait text", wait, sizeof wait);
  FileSearchRequest request;
  request.kind = FileSearchRequest::Kind::Drives;
  request.name = file;
  request.drives = F13Search(flags);
  const std::string found = RunFileSearch(request, wait);
  StoreResult(name, found, request.drives.directoryPart, fallback);
  return 0;
}

// f22: fields option, variable, file name, default, directory list, wait text. The first
// directory of the list (or of PATH) holding the file gives the path (or, unless the option is
// "0", the directory); else the default.
VASK_BUILT_IN(22) {
  char option[kVariableValueSlot], name[kVariableValueSlot], file[kVariableValueSlot], fallback[kVariableValueSlot],
      wait[kVariableValueSlot];
  args.Copy("option", option, sizeof option);
  args.Copy("variable", name, sizeof name);
  args.Copy("file name", file, sizeof file);
  args.Copy("default", fallback, sizeof fallback);
  args.Copy("wait text", wait, sizeof wait);
  FileSearchRequest request;
  request.kind = FileSearchRequest::Kind::PathList;
  request.name = file;
  request.directories = std::string(args.Text("directory list"));
  const std::string found = RunFileSearch(request, wait);
  StoreResult(name, found, std::string(option) != "0", fallback);
  return 0;
}
