// What the tools and the setup program read from a PE image's headers, without any Windows
// service: resources (the version block, the application manifest) and the Authenticode
// certificate table that signing appends after the installer's archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vask/format/archive.h"

namespace vask::format {

// ---- Recognising 32-bit Windows executables, a few bytes at a time ----
// A DOS header starts with "MZ"; its 4-byte little-endian field at kPeOffsetField gives the file
// offset of the "PE" signature.
inline constexpr std::size_t kDosSignatureBytes = 2;
inline constexpr std::size_t kPeOffsetField = 0x3C;
inline constexpr std::size_t kPeOffsetBytes = 4;
inline constexpr std::size_t kPeSignatureBytes = 2;
bool IsDosSignature(std::span<const std::uint8_t> first);       // "MZ"
std::uint32_t PeOffsetFrom(std::span<const std::uint8_t> field);  // the 4 bytes at kPeOffsetField
bool IsPeSignature(std::span<const std::uint8_t> at);           // "PE"

// ---- Resources ----
inline constexpr std::uint32_t kResourceTypeManifest = 24;  // RT_MANIFEST

// Where a resource's data lie in the file.
struct ResourcePlace {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// The data of the first resource of `type` (first name, or the numeric `name` when given; first
// language). std::nullopt when the file is not a PE image, has no such resource, or any part of
// the walk is malformed; every read is bounds-checked and the data lie inside the file.
std::optional<ResourcePlace> FindResourceData(std::span<const std::uint8_t> file, std::uint32_t type,
                                              std::optional<std::uint32_t> name = std::nullopt);

// ---- Signed installers ----
// Bytes from the file's start that FindInstallerEnd needs (the DOS and PE headers).
inline constexpr std::size_t kPeHeadBytes = 4096;
// Signing tools pad the file to a multiple of 8 bytes before the certificate table.
inline constexpr unsigned kMaxSignaturePadding = 7;
inline constexpr std::size_t kTrailerSearchBytes = kTrailerSize + kMaxSignaturePadding;

// Where the installer's own bytes (host program, archive, trailer) end in a file of `fileSize`
// bytes: the file's end, or for a signed file the start of its certificate table (data directory
// 4 of the optional header), which must then lie exactly at the end of the file.
struct InstallerEnd {
  std::uint64_t end = 0;
  unsigned maxPadding = 0;  // zero bytes allowed between the trailer and `end` (signed files)
  bool isSigned = false;
};

// `head` holds the first min(fileSize, kPeHeadBytes) bytes. A file that is not a PE image has no
// signature (end = fileSize). False with `error` when the certificate table is out of bounds or
// not at the very end: a signed file that was cut or appended to.
bool FindInstallerEnd(std::span<const std::uint8_t> head, std::uint64_t fileSize, InstallerEnd& out,
                      std::string* error = nullptr);

// Reads the trailer that ends at `where.end` (or up to where.maxPadding zero bytes before it).
// `before` holds the last min(where.end, kTrailerSearchBytes) bytes before where.end. `out` is
// checked against its end as ParseTrailer does.
bool ParseTrailerBefore(std::span<const std::uint8_t> before, const InstallerEnd& where, ArchiveTrailer& out,
                        std::string* error = nullptr);

// Both steps for a whole file held in memory.
bool LocateTrailer(std::span<const std::uint8_t> file, ArchiveTrailer& out, std::string* error = nullptr);

}  // namespace vask::format
