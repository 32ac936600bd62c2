// Whole files in and out, for the uninstaller's log, progress note, result and the files it reads.
#pragma once

#include <string>

namespace vask::uninstall {

// The whole file at `path` into `out` (others may have it open for reading or writing).
bool ReadFileBytes(const std::string& path, std::string& out);

// `bytes` written to `path`, replacing it or, with `append`, after its end (flushed, so that a
// progress line survives the program being killed).
bool WriteFileBytes(const std::string& path, const std::string& bytes, bool append);

}  // namespace vask::uninstall
