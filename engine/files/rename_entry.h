// Rename File on the running system.
#pragma once

namespace vask::engine {

// Renames the file or directory `path` to `newName` in its own directory (path_joins.h). The
// current directory is the root of its drive while it happens, so that a directory being renamed is
// not the current one; a relative `path` is made full first, so that it still names what the
// script meant. False when nothing was renamed.
bool RenameEntry(const char* path, const char* newName);

}  // namespace vask::engine
