// Mends the checksums of an installer file held in memory, so that fuzzing reaches what lies behind
// them: the archive header's CRC, and the expanded sizes and CRCs it records of the script and the
// carried engine. Records of the script are left as they are (their items' checksums are checked
// only after the items were expanded whole).
#pragma once

#include <cstdint>
#include <vector>

namespace vask::fuzz {

// Does nothing to a file without a trailer and an archive header where the trailer points.
void RepairInstallerChecksums(std::vector<std::uint8_t>& file);

}  // namespace vask::fuzz
