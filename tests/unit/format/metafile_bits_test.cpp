// Metafile bits checked before a dialog plays them: every record inside, an end record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vask/format/stored_picture.h"

namespace vask::format::stored_picture {
namespace {

// Writes just the low bytes of `type` and `words`, so both must stay below 256. The numbers are
// stored low byte first, which makes bytes 4 and 5 read as 0x0300.
std::vector<std::uint8_t> Header(std::uint16_t type = 1, std::uint16_t words = 9) {
  std::vector<std::uint8_t> h(kMetafileHeaderSize, 0);
  h[0] = static_cast<std::uint8_t>(type), h[2] = static_cast<std::uint8_t>(words), h[4] = 0, h[5] = 3;
  return h;
}

// A record that says it has `words` words; `padded`: with its parameters, as zeros.
void Record(std::vector<std::uint8_t>& b, std::uint32_t words, std::uint16_t function, bool padded = true) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(words >> (8 * i)));
  b.push_back(static_cast<std::uint8_t>(function));
  b.push_back(static_cast<std::uint8_t>(function >> 8));
  // Starts at 3 because the size (two words) and the function (one word) are already written. A
  // record of 5 words thus gets two zero words, and one of 2 words gets none, leaving it six bytes
  // long though it claims four.
  for (std::uint32_t i = 3; padded && i < words; ++i) b.push_back(0), b.push_back(0);
}

TEST(MetafileBits, RecordsInsideUpToTheEnd) {
  std::vector<std::uint8_t> good = Header();
  Record(good, 5, 0x020C);
  // Three words with function 0 make the end record, without which the bits are refused.
  Record(good, 3, 0);
  EXPECT_TRUE(CheckMetafileBits(good));
  std::vector<std::uint8_t> disk = Header(2);
  Record(disk, 3, 0);
  EXPECT_TRUE(CheckMetafileBits(disk));

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bits;
    const char* fault;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "has no header"});
  cases.push_back({"not a header", Header(3), "is not one"});
  cases.push_back({"header of 8 words", Header(1, 8), "is not one"});
  cases.push_back({"no records", Header(), "without its end record"});
  std::vector<std::uint8_t> b = Header();
  Record(b, 5, 0x020C);
  cases.push_back({"no end record", b, "without its end record"});
  b = Header();
  Record(b, 3, 0x020C);
  // Leaves four of the record's six bytes: the size is there but the function is gone. The check
  // must report a missing end record here, not a record that does not fit.
  b.resize(b.size() - 2);
  cases.push_back({"cut record header", b, "without its end record"});
  b = Header();
  // Unpadded, since the parameters this size claims would take nearly 4 GiB.
  Record(b, 0x7FFFFFFF, 0x0000, false);
  cases.push_back({"record past the bits", b, "does not fit"});
  b = Header();
  // 0x80000002 words are 0x100000004 bytes, which 32 bits would cut to 4.
  Record(b, 0x80000002, 0x020C, false);  // twice the size wraps in 32 bits, never in the check
  cases.push_back({"size that wraps", b, "does not fit"});
  b = Header();
  Record(b, 2, 0x0000);
  cases.push_back({"record of two words", b, "does not fit"});
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(CheckMetafileBits(c.bits, &error)) << c.name;
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace vask::format::stored_picture
