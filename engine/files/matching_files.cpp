#include "files/matching_files.h"

#include "files/path_joins.h"
#include "files/wildcard_match.h"

namespace vask::engine {
namespace {

void Walk(const PatternParts& parts, std::uint32_t flags, WalkMode mode, WalkSystem& system) {
  const bool filter = HasWildcards(parts.name);
  // Each search is read to its end before anything changes, so that no deletion or rename can
  // disturb the listing, and no search stays open while the walk goes deeper.
  for (const WalkEntry& e : system.Find(parts.directory + parts.name)) {
    if (filter && !NameMatches(e.name, parts.name)) continue;
    const auto path = JoinPath(parts.directory, e.name);
    if (!path) continue;
    if (mode == WalkMode::Delete) {
      if (!e.directory) system.Delete(*path);
    } else if (!e.link && !e.name.empty() && e.name[0] != '.') {
      system.SetAttributes(*path);
    }
  }
  if ((flags & kWalkSubdirectories) == 0) return;
  for (const WalkEntry& e : system.Find(parts.directory + "*.*")) {
    if (!e.directory || e.link || e.name.empty() || e.name[0] == '.') continue;
    const auto subdirectory = JoinPath(parts.directory, e.name);
    if (!subdirectory || !JoinPath(*subdirectory + '\\', parts.name)) continue;
    Walk({*subdirectory + '\\', parts.name}, flags, mode, system);
    if (mode == WalkMode::Delete && (flags & kWalkRemoveDirectories) != 0) system.RemoveEmptyDirectory(*subdirectory);
  }
}

}  // namespace

void ProcessMatchingFiles(std::string_view pattern, std::uint32_t flags, WalkMode mode, WalkSystem& system) {
  if (pattern.empty() || pattern.size() > kLongestPath) return;
  Walk(SplitPattern(pattern), flags, mode, system);
}

}  // namespace vask::engine
