/*
 * Works on directory strings alone and never touches the disk. NormaliseDirectory brings a typed
 * value into one form, with DefaultDriveLetter as a source for the drive it may need.
 * PlanDirectoryCheck expects that form and splits it into the paths to look at, using RootEnd to
 * tell the root from what follows.
 */
#include "dialogs/directory_rules.h"

#include "dialogs/control_values.h"

namespace vask::engine {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char DriveOf(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && IsLetter(path[0]))
    return static_cast<char>(path[0] & ~0x20);
  return 0;
}

// The position just after the root: "X:\" (or "X:"), or "\\server\share\".
std::size_t RootEnd(std::string_view path) {
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    std::size_t p = path.find('\\', 2);  // after the server name
    if (p == std::string_view::npos) return path.size();
    p = path.find('\\', p + 1);  // after the share name
    return p == std::string_view::npos ? path.size() : p + 1;
  }
  if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && path[2] == '\\' ? 3 : 2;
  return 0;
}

}  // namespace

char DefaultDriveLetter(std::string_view currentDirectory, std::string_view windowsDirectory) {
  if (const char d = DriveOf(currentDirectory)) return d;
  if (const char d = DriveOf(windowsDirectory)) return d;
  return 'C';
}

// A value of backslashes alone is trimmed to nothing and ends as the drive alone, not as a network
// path.
std::string NormaliseDirectory(std::string_view value, char drive) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\\')) value.remove_suffix(1);
  std::string result(value);
  if (result.size() >= 2 && result[0] == '\\' && result[1] == '\\') return result.substr(0, kValueLimit);
  const std::size_t colon = result.find(':');
  const std::size_t backslash = result.find('\\');
  // A colon counts as the drive's only when no backslash comes before it.
  const bool hasDrive = colon != std::string::npos && (backslash == std::string::npos || colon < backslash);
  const std::size_t r = hasDrive ? colon + 1 : 0;
  // "D:Apps" has r = 2 and becomes "D:\Apps"; "Apps" has r = 0 and becomes "\Apps", which the next
  // line completes with the drive.
  if (r >= result.size() || result[r] != '\\') result.insert(r, 1, '\\');
  if (!hasDrive) result.insert(0, std::string{drive, ':'});
  // Three characters are a root such as "D:\", since one more letter already makes four; the cut
  // leaves "D:".
  if (result.size() <= 3) result.resize(2);
  if (result.size() > kValueLimit) result.resize(kValueLimit);
  return result;
}

bool IsDriveAlone(std::string_view path) { return path.size() == 2 && path[1] == ':'; }

bool IsBareShare(std::string_view path) {
  // The shortest share, "\\a\b", has five characters.
  if (path.size() < 5 || path[0] != '\\' || path[1] != '\\') return false;
  const std::size_t server = path.find('\\', 2);
  if (server == std::string_view::npos || server == 2) return false;
  std::string_view share = path.substr(server + 1);
  if (!share.empty() && share.back() == '\\') share.remove_suffix(1);
  return !share.empty() && share.find('\\') == std::string_view::npos;
}

DirectoryCheckPlan PlanDirectoryCheck(std::string_view destination) {
  DirectoryCheckPlan plan;
  const std::size_t rootEnd = RootEnd(destination);
  if (rootEnd >= destination.size()) {
    plan.root = std::string(destination);
    return plan;
  }
  // For "C:\Apps\Tool" the root ends at 3 and the steps are "C:\Apps" and "C:\Apps\Tool", parents
  // first. A doubled backslash gives next == p and adds no step.
  std::size_t p = rootEnd;
  while (p < destination.size()) {
    std::size_t next = destination.find('\\', p);
    if (next == std::string_view::npos) next = destination.size();
    if (next > p) plan.steps.emplace_back(destination.substr(0, next));
    p = next + 1;
  }
  return plan;
}

}  // namespace vask::engine
