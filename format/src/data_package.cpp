#include "vask/format/data_package.h"

#include "vask/format/bytes.h"

namespace vask::format {

std::optional<std::uint32_t> ReadPackageId(std::span<const std::uint8_t> head) {
  ByteReader r(head.data(), head.size(), kPackageIdOffset);
  const std::uint32_t id = r.u32();
  if (!r.ok()) return std::nullopt;
  return id;
}

}  // namespace vask::format
