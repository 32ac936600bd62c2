// Reading exactly a given range of an open file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vask::tools {

// Reads `size` bytes at `offset` into `out`, through interrupted calls. False with `error` set to
// the system's reason when a read fails, false with `error` empty when the file ends first.
bool ReadAt(int fd, std::uint8_t* out, std::size_t size, std::uint64_t offset, std::string& error);

}  // namespace vask::tools
