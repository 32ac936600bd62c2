// The walker (matching_files.h) on the running system: deleting files, with a backup copy first
// when BACKUPDIR is set, and setting attributes.
#pragma once

#include <cstdint>

namespace vask::engine {

// Deletes the files `pattern` matches (and below, with the subdirectory flag). A file is deleted
// only once its backup copy is made, when BACKUPDIR asks for one; a file that cannot be backed up
// or deleted stays as it was, attributes included. Failures are not reported.
void DeleteMatchingFiles(const char* pattern, std::uint32_t flags);

// Removes `directory` when it is empty (failures are not reported): the pattern's own directory
// after Delete File's files.
void RemoveEmptyDirectory(const char* directory);

// Gives the entries `pattern` matches the attributes of `flags` (attribute_rules.h).
void SetMatchingAttributes(const char* pattern, std::uint32_t flags);

}  // namespace vask::engine
