// MakeDirectories of the file layer: creates the missing directories of a path.
#pragma once

namespace vask::engine {

// Creates each directory named by `path` up to each of its backslashes (C:\A\B\F.TXT: C:\A, then
// C:\A\B); what exists already or cannot be made is passed over quietly. The text after the last
// backslash is never created, so a path ending in a backslash creates its last directory too.
void MakeDirectories(const char* path);

// Records a directory that MakeDirectories made ("Made Dir: path"). The installation log, which
// stands above the file layer and writes files through it, defines it (log/install_log.cpp).
void LogMadeDir(const char* path);

}  // namespace vask::engine
