// The fixed version information of a Windows executable (the VS_FIXEDFILEINFO block of its
// version resource), read from the file's bytes without any Windows service.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vask::format {

struct FixedVersion {
  std::uint32_t versionHigh = 0;  // dwFileVersionMS: major << 16 | minor
  std::uint32_t versionLow = 0;   // dwFileVersionLS: build << 16 | revision
  std::uint32_t os = 0;           // dwFileOS
  std::uint32_t type = 0;         // dwFileType
  std::uint32_t subtype = 0;      // dwFileSubtype
  friend bool operator==(const FixedVersion&, const FixedVersion&) = default;
};

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr std::uint32_t kResourceTypeVersion = 16;  // RT_VERSION

// The version of a PE image (32- or 64-bit): the first RT_VERSION resource, first name, first
// language. std::nullopt when the file is not a PE image, has no version resource, or any part of
// the walk is malformed; every read is bounds-checked.
std::optional<FixedVersion> ReadFixedVersion(std::span<const std::uint8_t> file);

// The VS_VERSIONINFO block itself (as stored in the resource): checks its key and the signature.
std::optional<FixedVersion> ParseVersionResource(std::span<const std::uint8_t> block);

}  // namespace vask::format
