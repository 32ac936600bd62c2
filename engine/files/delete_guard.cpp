#include "files/delete_guard.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/host_state.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "files/guard_rules.h"
#include "files/path_joins.h"
#include "files/paths.h"
#include "variables/variables.h"

namespace vask::engine {
namespace {

// Not in the headers of every toolchain for old systems; the bit is never set on Windows 95.
constexpr DWORD kReparsePoint = 0x400;

// The full path of `path` (relative parts resolved against the current directory, "." and ".."
// removed, slashes made backslashes), its existing components in their long form, upper case,
// ending in a backslash. Empty when it cannot be made or does not fit.
std::string Normalised(const char* path) {
  if (!path[0]) return {};
  char full[kPathBuffer];
  char* name = nullptr;
  const DWORD n = GetFullPathNameA(path, sizeof full, full, &name);
  if (n == 0 || n >= sizeof full) return {};
  LongPath(full);
  CharUpperA(full);
  return WithTrailingBackslash(full);
}

std::string NormalisedVariable(const char* variable) {
  char value[kPathBuffer];
  GetVariable(variable, value);
  return Normalised(value);
}

std::string NormalisedSystem(UINT(WINAPI* query)(LPSTR, UINT)) {
  char directory[kPathBuffer];
  const UINT n = query(directory, sizeof directory);
  return n == 0 || n >= sizeof directory ? std::string() : Normalised(directory);
}

// True when one of the existing components of the full path `full` is a reparse point.
bool ReparsePointOnPath(const std::string& full) {
  for (std::size_t at = full.find('\\', 3); at != std::string::npos; at = full.find('\\', at + 1)) {
    const DWORD attributes = GetFileAttributesA(full.substr(0, at).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kReparsePoint) != 0) return true;
  }
  const DWORD attributes = GetFileAttributesA(full.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kReparsePoint) != 0;
}

// The existing directory `directory` as the file system reaches it, every link on the way
// followed, in the \\?\ form the system gives (the guard's rules read it). A directory that does
// not exist gives itself (there is nothing to walk). Nothing when it exists but its final path
// cannot be had: it cannot be opened, or the system lacks GetFinalPathNameByHandle and there is a
// reparse point on the way.
std::optional<std::string> FinalDirectory(const std::string& directory) {
  char full[kPathBuffer];
  char* name = nullptr;
  const DWORD n = GetFullPathNameA(directory.c_str(), sizeof full, full, &name);
  if (n == 0 || n >= sizeof full) return std::nullopt;
  if (GetFileAttributesA(full) == INVALID_FILE_ATTRIBUTES) return std::string(full);
  using FinalPathFn = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
  const HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  const auto finalPath = kernel ? reinterpret_cast<FinalPathFn>(reinterpret_cast<void*>(
                                      GetProcAddress(kernel, "GetFinalPathNameByHandleA")))
                                : nullptr;
  if (!finalPath) {
    if (ReparsePointOnPath(full)) return std::nullopt;
    return std::string(full);
  }
  const HANDLE handle = CreateFileA(full, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  char resolved[kPathBuffer];
  const DWORD length = finalPath(handle, resolved, sizeof resolved, 0);  // normalised, with the drive letter
  CloseHandle(handle);
  if (length == 0 || length >= sizeof resolved) return std::nullopt;
  return std::string(resolved, length);
}

}  // namespace

WalkStart CheckWalkStart(const char* pattern, std::string& walkPattern) {
  const PatternParts parts = SplitPattern(pattern);
  // The script's WIN and SYS first; the system's own directories too, whatever the script set.
  const std::vector<std::string> guarded = {NormalisedVariable("WIN"), NormalisedVariable("SYS"),
                                            NormalisedVariable("SYS32"), NormalisedSystem(GetWindowsDirectoryA),
                                            NormalisedSystem(GetSystemDirectoryA)};
  if (JudgeDirectory(Normalised(parts.directory.c_str()), guarded) != GuardVerdict::Allowed) return WalkStart::Guarded;
  const std::optional<std::string> final = FinalDirectory(parts.directory);
  if (!final) return WalkStart::ThroughLink;
  std::string upper = *final;
  CharUpperA(upper.data());
  if (JudgeDirectory(WithTrailingBackslash(upper), guarded) != GuardVerdict::Allowed) return WalkStart::ThroughLink;
  const std::optional<std::string> joined = JoinPath(WithTrailingBackslash(WithoutLocalPrefix(*final)), parts.name);
  if (!joined) return WalkStart::ThroughLink;
  walkPattern = *joined;
  return WalkStart::Allowed;
}

void ReportWalkThroughLink(const char* pattern) {
  ReportFailureText(FormatMessageText(Message(vask::format::MessageId::FileError), pattern).c_str(),
                    "A link on the directory of %.200s leads to a protected directory, or where it leads cannot be told",
                    pattern);
}

}  // namespace vask::engine
