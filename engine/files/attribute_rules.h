// The attributes the attribute built-in gives: read-only and archive (flags bit 0) or archive
// alone, plus hidden (bit 1) and system (bit 2), archive taken away again with bit 4. Nothing
// left reads as the normal attribute: an empty set would leave the old attributes in place on NT.
// Portable.
#pragma once

#include <cstdint>

namespace vask::engine {

inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kAttributeSystem = 0x04;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;

std::uint32_t AttributesForFlags(std::uint32_t flags);

}  // namespace vask::engine
