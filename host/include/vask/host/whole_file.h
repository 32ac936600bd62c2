// A file written whole (Win32), for the result and run log of the setup program and the
// uninstaller: deployment tools read them while the run may still be ending.
#pragma once

#include <string>
#include <string_view>

namespace vask::host {

// Writes `bytes` as the file `path`, whole: into a temporary file beside it, then renamed over
// it, so that a reader finds the old file or the new one, never part of one.
bool WriteFileWhole(const std::string& path, std::string_view bytes);

}  // namespace vask::host
