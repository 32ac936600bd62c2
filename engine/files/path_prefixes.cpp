/*
 * Each backslash's index doubles as the length of the prefix before it; a leading one gives 0.
 */
#include "files/path_prefixes.h"

namespace vask::engine {

std::vector<std::size_t> DirectoryPrefixLengths(std::string_view path) {
  std::vector<std::size_t> lengths;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (path[i] == '\\') lengths.push_back(i);
  return lengths;
}

}  // namespace vask::engine
