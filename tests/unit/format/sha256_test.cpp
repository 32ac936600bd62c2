/*
 * Checks SHA-256 first against known digests in one call, then in pieces through update and
 * finish. The second test takes the one-call digest as its reference, so it means little while the
 * first one fails.
 */
#include "vask/format/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace vask::format {
namespace {

std::string HexOf(const std::string& text) { return Sha256Hex(Sha256Of(text.data(), text.size())); }

TEST(Sha256, KnownDigests) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits in the block, padding takes a second one.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexOf(c.text), c.digest) << c.text.size() << " bytes";
}

TEST(Sha256, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  std::string text;
  // Steps of 7 run through all 256 byte values before repeating, so bytes hashed in the wrong
  // order would show.
  for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 7);
  const std::string whole = HexOf(text);
  // Sizes on both sides of the 64-byte block: 63 leaves a block one byte short, 65 spills one byte
  // into the next.
  for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
    Sha256 hash;
    for (std::size_t at = 0; at < text.size(); at += piece)
      hash.update(text.data() + at, std::min(piece, text.size() - at));
    EXPECT_EQ(Sha256Hex(hash.finish()), whole) << piece;
  }
}

}  // namespace
}  // namespace vask::format
