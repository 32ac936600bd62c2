// The files of the setup program's report (Win32): reading the installation log and its side
// file, and writing the run log and the result whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vask/host/whole_file.h"

namespace vask::host {

// The whole file, when it can be read and holds at most `limit` bytes.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit);

// WriteFileWhole: vask/host/whole_file.h.

// The path made full against the current directory (as given when that fails).
std::string FullPathOf(const std::string& path);

// The system time and a file's last-write time, 100 ns since 1601 (0 when it cannot be read).
std::uint64_t TimeNow();
std::uint64_t LastWriteTimeOf(const std::string& path);

}  // namespace vask::host
