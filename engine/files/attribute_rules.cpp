/*
 * Builds an attribute set starting from archive. Bit 4 is applied last, so flags 0x11 give
 * read-only alone and 0x10 gives normal.
 */
#include "files/attribute_rules.h"

namespace vask::engine {

std::uint32_t AttributesForFlags(std::uint32_t flags) {
  std::uint32_t a = kAttributeArchive;
  if (flags & 0x01) a |= kAttributeReadOnly;
  if (flags & 0x02) a |= kAttributeHidden;
  if (flags & 0x04) a |= kAttributeSystem;
  if (flags & 0x10) a &= ~kAttributeArchive;
  return a ? a : kAttributeNormal;
}

}  // namespace vask::engine
