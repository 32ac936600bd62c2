#include "files/guard_rules.h"

#include "core/ascii_text.h"
#include "files/volume_rules.h"

namespace vask::engine {
namespace {

}  // namespace

// "\\?\C:\X" and "\\.\C:\X" name C:\X, "\\?\UNC\S\X" names \\S\X: compared without those prefixes,
// they cannot lead past the guard.
std::string WithoutLocalPrefix(std::string_view p) {
  if (p.size() >= 8 && (p.substr(0, 4) == "\\\\?\\" || p.substr(0, 4) == "\\\\.\\") &&
      EqualNoCase(p.substr(4, 4), "UNC\\"))
    return "\\" + std::string(p.substr(7));
  if (p.size() >= 4 && (p.substr(0, 4) == "\\\\?\\" || p.substr(0, 4) == "\\\\.\\")) return std::string(p.substr(4));
  return std::string(p);
}

std::string WithTrailingBackslash(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.back() != '\\') out += '\\';
  return out;
}

GuardVerdict JudgeDirectory(std::string_view given, const std::vector<std::string>& protectedDirectories) {
  if (given.empty()) return GuardVerdict::NoDirectory;
  const std::string directory = WithoutLocalPrefix(given);
  const std::string root = VolumeRootOf(directory);
  if (root.empty() || directory.size() <= root.size()) return GuardVerdict::Root;
  for (const std::string& each : protectedDirectories) {
    if (each.empty()) continue;
    const std::string guarded = WithoutLocalPrefix(each);
    // The directory is the protected one or lies above it: its text begins the protected path.
    // Both end in a backslash, so C:\WIN\ does not begin C:\WINDOWS\.
    if (guarded.size() >= directory.size() &&
        EqualNoCase(std::string_view(guarded).substr(0, directory.size()), directory))
      return GuardVerdict::SystemDirectory;
  }
  return GuardVerdict::Allowed;
}

}  // namespace vask::engine
