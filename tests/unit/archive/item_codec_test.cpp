// Stored items: compression round trips, the streaming decoder and malformed items.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "vask/format/archive.h"

namespace vask::format {
namespace {

// Repeats a 15-character phrase, so deflate shrinks it greatly; the modulus keeps the index off
// the literal's terminating null.
std::vector<std::uint8_t> Text(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>("installer data "[i % 15]);
  return v;
}

// Bytes that deflate cannot shrink. The generator is seeded with a fixed number, so each run tests
// the same data.
std::vector<std::uint8_t> Noise(std::size_t n, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

TEST(Crc32, MatchesTheKnownValueAndFoldsInPieces) {
  const char* s = "123456789";
  // The standard check value of this CRC for the nine digits.
  EXPECT_EQ(Crc32(s, 9), 0xCBF43926u);
  // The checksum of the first 4 bytes is passed as the start value for the other 5, so data can be
  // summed as it arrives without being joined first.
  EXPECT_EQ(Crc32(s + 4, 5, Crc32(s, 4)), 0xCBF43926u);
  // A null pointer is accepted when there is nothing to read.
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

// One item to compress, with the method byte it is expected to start with.
struct RoundTrip {
  const char* name;
  std::vector<std::uint8_t> data;
  int level;
  int expectMethod;  // -1 = empty item
};

TEST(CompressItem, RoundTripsAndChoosesTheMethod) {
  // Covers both reasons for storing: level 0 asks for it, and at level 9 one byte or noise would
  // not get smaller.
  const RoundTrip cases[] = {
      {"empty", {}, 9, -1},
      {"empty stored", {}, 0, -1},
      {"one byte", {0x42}, 9, kMethodStored},  // deflate cannot shrink it
      {"text level 0", Text(1000), 0, kMethodStored},
      {"text level 1", Text(100000), 1, kMethodDeflate},
      {"text level 9", Text(100000), 9, kMethodDeflate},
      {"noise", Noise(70000), 9, kMethodStored},
      {"large", Text(5 << 20), 6, kMethodDeflate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> stored = CompressItem(c.data, c.level);
    if (c.expectMethod < 0) {
      // An empty item takes no bytes at all, not even the method byte.
      EXPECT_TRUE(stored.empty());
    } else {
      ASSERT_FALSE(stored.empty());
      EXPECT_EQ(stored[0], c.expectMethod);
      // Storing is the fallback, so an item grows by the method byte at worst: 70000 bytes of
      // noise take at most 70001.
      EXPECT_LE(stored.size(), c.data.size() + 1);
    }
    std::vector<std::uint8_t> out;
    // The cap is exactly the data's size, so an item that just fits must not be refused.
    EXPECT_EQ(ExpandItem(stored, out, c.data.size()), ItemStatus::kDone);
    EXPECT_EQ(out, c.data);
  }
}

// The host's reader feeds the decoder whatever its reads return; any split must give the same data.
TEST(ItemDecoder, GivesTheSameDataForAnyInputAndOutputPieces) {
  // Repetitive text followed by noise, so one stream has both highly compressible and
  // incompressible stretches.
  std::vector<std::uint8_t> data = Text(300000);
  std::vector<std::uint8_t> noise = Noise(5000);
  data.insert(data.end(), noise.begin(), noise.end());
  for (int level : {0, 9}) {
    std::vector<std::uint8_t> stored = CompressItem(data, level);
    for (std::size_t inPiece : {std::size_t(1), std::size_t(7), std::size_t(4096), stored.size()}) {
      // Even the largest output piece, 262144 bytes, is below the 305000 bytes of data, so the
      // decoder always has to stop for lack of room and resume.
      for (std::size_t outPiece : {std::size_t(1), std::size_t(1000), std::size_t(1 << 18)}) {
        if (inPiece == 1 && outPiece == 1 && level == 9) continue;  // slow and adds nothing
        ItemDecoder d(static_cast<std::uint32_t>(stored.size()));
        std::vector<std::uint8_t> out, buf(outPiece);
        std::size_t pos = 0;
        ItemStatus st = ItemStatus::kOk;
        while (st == ItemStatus::kOk) {
          std::size_t consumed, produced;
          // Input the decoder did not consume is offered again, as `pos` moves by `consumed` only.
          // Once all is taken n is 0, and the calls go on to fetch output still held back.
          std::size_t n = std::min(inPiece, stored.size() - pos);
          st = d.Decode(stored.data() + pos, n, consumed, buf.data(), buf.size(), produced);
          ASSERT_LE(consumed, n);
          ASSERT_LE(produced, buf.size());
          pos += consumed;
          out.insert(out.end(), buf.begin(), buf.begin() + produced);
        }
        EXPECT_EQ(st, ItemStatus::kDone) << level << " " << inPiece << " " << outPiece;
        EXPECT_EQ(pos, stored.size());
        // A finished decoder must ask for nothing more, or a reader would go on into the next
        // item.
        EXPECT_EQ(d.inputWanted(), 0u);
        EXPECT_EQ(out, data);
      }
    }
  }
}

TEST(ItemDecoder, NeverReadsPastTheStoredLength) {
  std::vector<std::uint8_t> stored = CompressItem(Text(1000), 0);
  std::vector<std::uint8_t> input = stored;
  input.insert(input.end(), 50, 0xEE);  // the next item's bytes
  ItemDecoder d(static_cast<std::uint32_t>(stored.size()));
  // Four times the room needed, so it is the stored length of 1001 that stops the decoder and not
  // a full buffer.
  std::vector<std::uint8_t> out(4000);
  std::size_t consumed, produced;
  EXPECT_EQ(d.Decode(input.data(), input.size(), consumed, out.data(), out.size(), produced),
            ItemStatus::kDone);
  EXPECT_EQ(consumed, stored.size());
  EXPECT_EQ(produced, 1000u);
}

// Decodes from `input` with `d` until it is done, corrupt or stuck (no progress), in pieces of
// `inPiece` bytes; the output is appended to `out`.
ItemStatus DecodeUntilStuck(ItemDecoder& d, const std::vector<std::uint8_t>& input, std::size_t& pos,
                            std::vector<std::uint8_t>& out, std::size_t inPiece = 4096) {
  std::vector<std::uint8_t> buf(1 << 16);
  for (;;) {
    std::size_t consumed, produced;
    // `pos` belongs to the caller, so a second call goes on where the first one stopped.
    std::size_t n = std::min(inPiece, input.size() - pos);
    ItemStatus st = d.Decode(input.data() + pos, n, consumed, buf.data(), buf.size(), produced);
    pos += consumed;
    out.insert(out.end(), buf.begin(), buf.begin() + produced);
    // No progress with kOk means the decoder has reached its limit or the input has run out;
    // without this test the loop would never end. The caller sees kOk and can tell it from done or
    // corrupt.
    if (st != ItemStatus::kOk || (consumed == 0 && produced == 0)) return st;
  }
}

// The host's read-ahead expands the next item before the engine says how long it is: a deflate
// item ends with its stream, followed by the next item's bytes, and the length the engine gives
// later decides whether the item was sound.
TEST(ItemDecoder, UntilStreamEndFindsTheItemsEndAndChecksTheLengthGivenLater) {
  std::vector<std::uint8_t> data = Text(200000);
  std::vector<std::uint8_t> stored = CompressItem(data, 9);
  ASSERT_EQ(stored[0], kMethodDeflate);
  // The bytes after the item are part of the input, so the decoder has to find the boundary by
  // itself.
  std::vector<std::uint8_t> input = stored;
  input.insert(input.end(), 300, 0xEE);  // the next item
  const std::uint32_t n = static_cast<std::uint32_t>(stored.size());
  struct Case {
    const char* name;
    std::uint32_t givenLength;
    ItemStatus expect;
  };
  // One byte too many or too few must already count as corrupt, even though the data came out
  // whole.
  const Case cases[] = {{"the stream's length", n, ItemStatus::kDone},
                        {"longer than the stream", n + 1, ItemStatus::kCorrupt},
                        {"shorter than the stream", n - 1, ItemStatus::kCorrupt}};
  // Pieces of 7 bytes bring the end of the stream in a small read; a piece of 1 MiB holds the
  // whole input, so the stream's end and the next item arrive in one call.
  for (std::size_t piece : {std::size_t(7), std::size_t(1 << 20)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
      // The limit is the whole input, 300 bytes past the item, so only the end of the deflate
      // stream can stop the decoder in the right place.
      ItemDecoder d(static_cast<std::uint32_t>(input.size()), ItemDecoder::UntilStreamEnd{});
      std::vector<std::uint8_t> out;
      std::size_t pos = 0;
      EXPECT_EQ(DecodeUntilStuck(d, input, pos, out, piece), ItemStatus::kDone);
      EXPECT_EQ(d.storedTaken(), n);
      // None of the next item's bytes may be consumed, as they are still to be read from this
      // position.
      EXPECT_EQ(pos, stored.size());
      EXPECT_EQ(out, data);
      // The data is complete by now; giving the length lets the next call confirm or overturn the
      // earlier kDone.
      d.SetStoredLength(c.givenLength);
      std::size_t consumed, produced;
      std::uint8_t buf[16];
      EXPECT_EQ(d.Decode(input.data() + pos, input.size() - pos, consumed, buf, sizeof buf, produced), c.expect);
      // That call only delivers the verdict: it takes no input and yields no output.
      EXPECT_EQ(consumed + produced, 0u);
    }
  }
}

// A read-ahead that stops part way (a volume ends, a read fails) hands its decoder to a reader that
// knows the length: the rest comes out as from a decoder made with it.
TEST(ItemDecoder, UntilStreamEndTakesTheLengthPartWay) {
  // Noise ends up stored and text deflated, so the loop runs through both methods.
  std::vector<std::uint8_t> noise = Noise(3000);
  std::vector<std::uint8_t> text = Text(100000);
  for (const auto& data : {noise, text}) {
    std::vector<std::uint8_t> stored = CompressItem(data, 9);
    std::vector<std::uint8_t> input = stored;
    input.insert(input.end(), 100, 0xEE);
    // A stored item has no end mark, so without its length the decoder can take the method byte
    // and no more. A deflate item can go on, and is stopped half way.
    const std::size_t cut = stored[0] == kMethodStored ? 1 : stored.size() / 2;
    SCOPED_TRACE(stored[0] == kMethodStored ? "stored" : "deflate");
    ItemDecoder d(static_cast<std::uint32_t>(cut), ItemDecoder::UntilStreamEnd{});
    std::vector<std::uint8_t> out;
    std::size_t pos = 0;
    // kOk here means stopped at the limit: input remains, but the decoder may take only `cut`
    // bytes.
    EXPECT_EQ(DecodeUntilStuck(d, input, pos, out), ItemStatus::kOk);
    EXPECT_FALSE(d.done());
    EXPECT_EQ(d.storedTaken(), cut);
    // Only the stored item is unable to continue until the length is known.
    EXPECT_EQ(d.needsLength(), stored[0] == kMethodStored);
    d.SetStoredLength(static_cast<std::uint32_t>(stored.size()));
    EXPECT_FALSE(d.needsLength());
    // The same decoder, position and output are carried on, so a byte lost or repeated at the cut
    // would show in the comparison below.
    EXPECT_EQ(DecodeUntilStuck(d, input, pos, out), ItemStatus::kDone);
    EXPECT_EQ(pos, stored.size());
    EXPECT_EQ(out, data);
  }
  // A length below what was taken already is corrupt; the empty item needs no byte at all.
  std::vector<std::uint8_t> stored = CompressItem(text, 9);
  ItemDecoder d(100, ItemDecoder::UntilStreamEnd{});
  std::vector<std::uint8_t> out;
  std::size_t pos = 0;
  // Run only to have bytes taken; its result does not matter here.
  DecodeUntilStuck(d, stored, pos, out);
  d.SetStoredLength(50);
  EXPECT_EQ(DecodeUntilStuck(d, stored, pos, out), ItemStatus::kCorrupt);
  ItemDecoder empty(100, ItemDecoder::UntilStreamEnd{});
  // Length 0 finishes the decoder without any call to Decode.
  empty.SetStoredLength(0);
  EXPECT_TRUE(empty.done());
}

TEST(ExpandItem, RejectsMalformedItems) {
  std::vector<std::uint8_t> deflated = CompressItem(Text(50000), 9);
  ASSERT_EQ(deflated[0], kMethodDeflate);
  std::vector<std::uint8_t> truncated(deflated.begin(), deflated.end() - 10);
  std::vector<std::uint8_t> trailing = deflated;
  trailing.push_back(0);
  std::vector<std::uint8_t> garbage = deflated;
  // The method byte at index 0 stays as it is, so the item is still treated as deflate and the
  // damage is left for the decompressor to find.
  for (std::size_t i = 1; i < 40; ++i) garbage[i] = 0xFF;
  struct Bad {
    const char* name;
    std::vector<std::uint8_t> stored;
    std::size_t cap;
  };
  // Where the data is damaged the cap is large enough, so the refusal comes from the bytes
  // themselves. In the last two rows the items are sound and the cap is one short: 49999 for 50000
  // bytes, 9 for 10.
  const Bad cases[] = {
      {"unknown method", {7, 1, 2, 3}, 100},
      {"deflate method byte only", {kMethodDeflate}, 100},
      {"truncated stream", truncated, 50000},
      {"bytes after the stream", trailing, 50000},
      {"bad deflate data", garbage, 50000},
      {"larger than the cap", deflated, 49999},
      {"stored larger than the cap", CompressItem(Text(10), 0), 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_EQ(ExpandItem(c.stored, out, c.cap, &error), ItemStatus::kCorrupt);
    EXPECT_FALSE(error.empty());
    // The cap holds on failure too: output produced before the error may remain, but not more than
    // allowed.
    EXPECT_LE(out.size(), c.cap);
  }
}

}  // namespace
}  // namespace vask::format
