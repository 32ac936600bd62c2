// SHA-256 (FIPS 180-4), portable: the digests that tie the undo journal to the installation log
// and seal the journal. Incremental, so that a file can be hashed piece by piece.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vask::format {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  void update(const void* data, std::size_t size);
  void update(std::span<const std::uint8_t> data) { update(data.data(), data.size()); }
  // The digest of everything given so far; the object is spent afterwards.
  Sha256Digest finish();

 private:
  void block(const std::uint8_t* p);
  std::uint32_t state_[8];
  std::uint8_t pending_[64];
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
};

Sha256Digest Sha256Of(const void* data, std::size_t size);
inline Sha256Digest Sha256Of(std::span<const std::uint8_t> data) { return Sha256Of(data.data(), data.size()); }
// 64 lower-case hexadecimal digits.
std::string Sha256Hex(const Sha256Digest& digest);

}  // namespace vask::format
