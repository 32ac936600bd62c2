/*
 * Finds or cuts the last component of a path inside the caller's own buffer, allocating nothing.
 */
#include "install/path_names.h"

#include <cstring>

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
  // "C:\A.TXT" becomes "C:", without its backslash.
  if (slash && slash != path)
    *slash = 0;
  else
    path[0] = 0;
}

}  // namespace vask::engine
