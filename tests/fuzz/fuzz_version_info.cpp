// Fuzzes the PE version resource reader: the walk from the DOS header to VS_FIXEDFILEINFO, and the
// VS_VERSIONINFO block on its own. Neither may read outside the bytes it is given.
#include <cstdint>
#include <span>
#include <vector>

#include "vask/format/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Copies of exactly `size` bytes, so that the sanitizer sees any read past the end.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::span<const std::uint8_t> file(bytes);
  vask::format::ReadFixedVersion(file);
  vask::format::ParseVersionResource(file);
  return 0;
}
