/*
 * Splits paths at the last backslash and spots reserved device names; only a backslash separates,
 * so a slash or drive colon stays in the name part.
 */
#include "files/path_names.h"

#include <array>
#include <cstring>

#include "core/ascii_text.h"

namespace vask::engine {

const char* FileNamePart(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

char* FileNamePart(char* path) {
  char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

void CutLastComponent(char* path) {
  char* slash = std::strrchr(path, '\\');
  // C:\A\F.TXT leaves C:\A and C:\A leaves C:, without a closing backslash.
  if (slash && slash != path)
    *slash = 0;
  else
    path[0] = 0;
}

namespace {

}  // namespace

bool IsDeviceName(std::string_view name) {
  // Cutting at the first dot before dropping blanks brings both CON.TXT and "CON .TXT" down to
  // CON.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::array<std::string_view, 5> kPlain = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (std::string_view device : kPlain)
    if (EqualNoCase(base, device)) return true;
  return base.size() == 4 && (EqualNoCase(base.substr(0, 3), "COM") || EqualNoCase(base.substr(0, 3), "LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace vask::engine
