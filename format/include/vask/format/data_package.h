// A data package: a separately stored file of package items, which the download module fetches
// into the companion data file. It begins with the installation's package identifier (the
// ScriptHeader's packageId), so that a package of another installation is refused; the stored
// items follow, each at the offset its record's dataStart gives (install_file_record.h).
//
//   0  u32  identifier
//   4       stored items, back to back
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vask::format {

inline constexpr std::size_t kPackageIdOffset = 0;
inline constexpr std::size_t kPackageIdSize = 4;
// The first item can start no earlier.
inline constexpr std::size_t kPackageHeaderSize = kPackageIdOffset + kPackageIdSize;

// The identifier from the package's first bytes; none when fewer than kPackageHeaderSize are given.
std::optional<std::uint32_t> ReadPackageId(std::span<const std::uint8_t> head);

}  // namespace vask::format
