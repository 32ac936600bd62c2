#include "files/path_joins.h"

namespace vask::engine {

PatternParts SplitPattern(std::string_view pattern) {
  const std::size_t slash = pattern.rfind('\\');
  if (slash == std::string_view::npos) return {std::string(), std::string(pattern)};
  return {std::string(pattern.substr(0, slash + 1)), std::string(pattern.substr(slash + 1))};
}

std::optional<std::string> JoinPath(std::string_view first, std::string_view second) {
  if (first.size() + second.size() > kLongestPath) return std::nullopt;
  std::string out(first);
  out += second;
  return out;
}

std::optional<std::string> DirectoryToRemove(std::string_view pattern) {
  const std::size_t slash = pattern.rfind('\\');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  const std::string_view directory = pattern.substr(0, slash);
  if (directory.size() == 2 && directory[1] == ':') return std::nullopt;
  return std::string(directory);
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("\\/:") == std::string_view::npos;
}

std::optional<std::string> RenamedPath(std::string_view path, std::string_view newName, std::string* renamed) {
  // "C:\APP\OLD\" names the directory OLD; the root "C:\" and "\" keep their backslash.
  while (path.size() > 1 && path.back() == '\\' && path[path.size() - 2] != ':') path.remove_suffix(1);
  if (!IsPlainName(newName)) return std::nullopt;
  const std::size_t slash = path.rfind('\\');
  const std::string_view directory = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  if (directory.size() == path.size()) return std::nullopt;  // a root, or nothing after the backslash
  if (renamed) *renamed = std::string(path);
  return JoinPath(directory, newName);
}

}  // namespace vask::engine
