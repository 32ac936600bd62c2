#include "files/backup_names.h"

#include <cstdio>

namespace vask::engine {

std::string NumberedName(std::string_view name, int number) {
  // Only the name's own full stop: a directory called MY.DIR in front of it is not an extension.
  const std::size_t slash = name.rfind('\\');
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%03d", number);
  return std::string(name.substr(0, hasExtension ? dot : name.size())) + suffix;
}

std::string BackupPath(std::string_view directory, std::string_view name,
                       const std::function<bool(const std::string&)>& exists) {
  std::string base(directory);
  if (base.empty() || base.back() != '\\') base += '\\';
  base += name;
  if (!exists(base)) return base;
  for (int n = 1;; ++n) {
    std::string numbered = NumberedName(base, n);
    if (n == 999 || !exists(numbered)) return numbered;
  }
}

}  // namespace vask::engine
