// Fuzzes the PE readers: the walk from the DOS header to VS_FIXEDFILEINFO, the VS_VERSIONINFO
// block on its own, the manifest's execution level (read and rewritten) and the trailer of a
// signed file. None may read or write outside the bytes it is given.
#include <cstdint>
#include <span>
#include <vector>

#include "vask/format/manifest.h"
#include "vask/format/pe_image.h"
#include "vask/format/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Copies of exactly `size` bytes, so that the sanitizer sees any read past the end.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::span<const std::uint8_t> file(bytes);
  vask::format::ReadFixedVersion(file);
  vask::format::ParseVersionResource(file);
  vask::format::ReadExecutionLevel(file);
  std::vector<std::uint8_t> copy = bytes;
  if (vask::format::SetExecutionLevel(copy, vask::format::ExecutionLevel::kHighestAvailable)) {
    if (vask::format::ReadExecutionLevel(copy) != vask::format::ExecutionLevel::kHighestAvailable) __builtin_trap();
    if (copy.size() != bytes.size()) __builtin_trap();
  }
  vask::format::ArchiveTrailer trailer;
  vask::format::LocateTrailer(file, trailer);
  return 0;
}
