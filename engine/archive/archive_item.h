// Stored items referenced by start and end offsets (relative to DataBase). Portable.
#pragma once

#include <cstdint>

namespace vask::engine {

// The stored length of the item from `start` to `end`; false when the end lies before the start,
// which only a damaged script can hold.
inline bool StoredLengthFromOffsets(std::uint32_t start, std::uint32_t end, std::uint32_t& length) {
  if (end < start) return false;
  length = end - start;
  return true;
}

}  // namespace vask::engine
