// The walker behind Delete File and the attribute built-in: the entries a pattern matches, and
// with the subdirectory flag those of every subdirectory below, in this order: the matches of the
// pattern's directory, then each subdirectory in the order the search gives them (its matches, its
// subdirectories, then, when deleting with the remove flag, the subdirectory itself). Portable:
// the file system is reached through a WalkSystem (the platform's calls, a table in the tests).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vask::engine {

inline constexpr std::uint32_t kWalkRemoveDirectories = 0x04;  // delete mode only
inline constexpr std::uint32_t kWalkSubdirectories = 0x08;

enum class WalkMode : unsigned char {
  Delete,      // files are deleted; directories are passed over
  Attributes,  // files and directories get attributes; names beginning with "." are passed over
};

struct WalkEntry {
  std::string name;  // the long name
  bool directory = false;
  bool link = false;  // a reparse point (junction, symbolic link): never followed, never changed
};

class WalkSystem {
 public:
  virtual ~WalkSystem() = default;
  // The entries a search for `pattern` finds (empty when none).
  virtual std::vector<WalkEntry> Find(const std::string& pattern) = 0;
  virtual void Delete(const std::string& path) = 0;
  virtual void SetAttributes(const std::string& path) = 0;
  virtual void RemoveEmptyDirectory(const std::string& path) = 0;
};

// Walks `pattern` with `flags`. An entry whose path would pass 255 characters is passed over, and
// so is a subdirectory whose pattern would; links are never followed into, so a junction inside
// the tree cannot lead the walk into another one. A wildcard pattern acts only on the entries
// whose long name it matches (see wildcard_match.h).
void ProcessMatchingFiles(std::string_view pattern, std::uint32_t flags, WalkMode mode, WalkSystem& system);

}  // namespace vask::engine
