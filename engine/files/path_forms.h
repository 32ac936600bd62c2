// The short and long forms of a path: every existing component replaced by its short (8.3) name
// or its long name, the rest kept as written. Portable: the file system is reached through a
// lookup the caller passes (the platform's file search on Windows, a table in the tests).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vask::engine {

enum class PathForm : unsigned char { Short, Long };

struct FoundEntry {
  std::string longName;
  std::string shortName;  // empty when the entry has no separate short name
};

// Looks up the path written so far (up to and including one component); false when it does not
// exist.
using EntryLookup = std::function<bool(const std::string& path, FoundEntry& entry)>;

// `path` (at most `size` - 1 characters kept): a bare drive "X:" stays as it is; a path without a
// backslash is put under `currentDirectory`; a drive letter is upper-cased; the root (drive or
// \\server\share\) is kept; each later component that exists is replaced by its form.
void ConvertPathForm(char* path, std::size_t size, PathForm form, const std::string& currentDirectory,
                     const EntryLookup& lookup);

}  // namespace vask::engine
