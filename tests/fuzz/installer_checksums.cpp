/*
 * Rewrites the sizes and checksums that an archive header records, so that they match the bytes it
 * describes. RepairInstallerChecksums finds the header through the trailer, StoreItem expands the
 * script and the engine to measure them, and StoreHeaderCrc seals the result. The file keeps its
 * length, and only header fields are overwritten.
 */
#include "installer_checksums.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "vask/format/archive.h"
#include "vask/format/bytes.h"
#include "vask/format/pe_image.h"

namespace vask::fuzz {
namespace {

namespace fmt = vask::format;

// Items past a few MiB take long to expand and find nothing new.
constexpr std::size_t kExpandCap = 4u << 20;

constexpr std::size_t kScriptLengthAt = 64, kScriptCrcAt = 72, kEngineSizeAt = 80, kEngineCrcAt = 84;

void StoreHeaderCrc(std::uint8_t* header, bool v2) {
  // The CRC is the header's last four bytes and covers all before them, so its place depends on
  // the header's size.
  const std::size_t crcAt = (v2 ? fmt::kArchiveHeaderSizeV2 : fmt::kArchiveHeaderSize) - 4;
  fmt::StoreLE(header + crcAt, fmt::Crc32(header, crcAt), 4);
}

// The expanded size and CRC of the stored item at [at, at + length) of `file` into the header.
void StoreItem(const std::vector<std::uint8_t>& file, std::uint64_t at, std::uint64_t length, std::uint8_t* header,
               std::size_t sizeAt, std::size_t crcAt) {
  // Subtracting after the first test keeps a huge `length` from wrapping the sum round.
  if (at > file.size() || length > file.size() - at) return;
  std::vector<std::uint8_t> out;
  if (fmt::ExpandItem(std::span(file.data() + at, static_cast<std::size_t>(length)), out, kExpandCap) !=
      fmt::ItemStatus::kDone)
    return;
  fmt::StoreLE(header + sizeAt, static_cast<std::uint32_t>(out.size()), 4);
  fmt::StoreLE(header + crcAt, fmt::Crc32(out), 4);
}

}  // namespace

void RepairInstallerChecksums(std::vector<std::uint8_t>& file) {
  fmt::ArchiveTrailer trailer;
  if (!fmt::LocateTrailer(file, trailer)) return;
  const std::uint64_t at = trailer.archiveOffset;
  if (at + fmt::kArchiveHeaderSize > file.size() || std::memcmp(file.data() + at, fmt::kArchiveMagic, 8) != 0) return;
  std::uint8_t* header = file.data() + at;
  const bool v2 = fmt::LoadLE(header + 8, 2) == fmt::kArchiveFormatVersionEngine &&
                  at + fmt::kArchiveHeaderSizeV2 <= file.size();
  // Sealed before parsing, so that a stale CRC cannot be what stops the parse.
  StoreHeaderCrc(header, v2);
  fmt::ArchiveHeader parsed;
  const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(file.size() - at, fmt::kMaxArchiveHeaderSize));
  if (!fmt::ParseArchiveHeader(std::span(header, available), parsed)) return;
  StoreItem(file, at + parsed.HeaderSize(), parsed.scriptStoredLength, header, kScriptLengthAt, kScriptCrcAt);
  if (v2) StoreItem(file, at + parsed.ScriptEnd(), parsed.engineStoredSize, header, kEngineSizeAt, kEngineCrcAt);
  // Sealed again, because StoreItem has changed fields that the CRC covers.
  StoreHeaderCrc(header, v2);
}

}  // namespace vask::fuzz
