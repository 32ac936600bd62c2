/*
 * Checks how the opcode and byte 1 decide whether an instruction opens a block, opens a loop or
 * closes either. The same cases run on raw bytes and on a parsed Instruction, and both forms must
 * agree.
 */
#include "vask/format/blocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "vask/format/instruction_table.h"

namespace vask::format {
namespace {

TEST(Blocks, OpenersAndLoopsByTheirByteOne) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    BlockOpening opening;
  };
  // For If/While, bit 0x10 alone makes the loop, so 0x70 is a While. For Call Function the low two
  // bits decide: 2 is the If form and 3 the While form, so 0x3B & 3 = 3 is a loop whatever the
  // higher bits hold.
  const Case cases[] = {
      {"If", {12, 0x00}, BlockOpening::Block},
      {"If with condition bits", {12, 0x0F}, BlockOpening::Block},
      {"While", {12, 0x10}, BlockOpening::Loop},
      {"While with run-time marker", {12, 0x70}, BlockOpening::Loop},
      {"one-answer Display Message", {3, 0x10}, BlockOpening::None},
      {"two-answer Display Message", {3, 0x01}, BlockOpening::Block},
      {"Call Function, call", {9, 0x08}, BlockOpening::None},
      {"Call Function, call or abandon", {9, 0x01}, BlockOpening::None},
      {"Call Function, If form", {9, 0x02}, BlockOpening::Block},
      {"Call Function, While form", {9, 0x03}, BlockOpening::Loop},
      {"Call Function, While form with loop bits", {9, 0x3B}, BlockOpening::Loop},
      {"End Block", {8, 1}, BlockOpening::None},
      {"Else", {13, 0}, BlockOpening::None},
      {"Execute Program", {7, 0x03}, BlockOpening::None},
      {"If without byte 1", {12}, BlockOpening::None},
      {"nothing", {}, BlockOpening::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OpensBlock(c.bytes.data(), c.bytes.size()), c.opening);
    Instruction in;
    in.fixed = c.bytes;
    if (!c.bytes.empty()) in.opcode = c.bytes[0];
    EXPECT_EQ(OpensBlock(in), c.opening);
  }
  // A null pointer opens nothing even when the length claims two bytes.
  EXPECT_EQ(OpensBlock(nullptr, 2), BlockOpening::None);
}

TEST(Blocks, EndBlockClosesAndByteOneMakesItALoopEnd) {
  const std::uint8_t endIf[] = {8, 0};
  const std::uint8_t endLoop[] = {8, 7};
  const std::uint8_t other[] = {13, 1};
  EXPECT_TRUE(ClosesBlock(static_cast<std::uint8_t>(Op::EndBlock)));
  EXPECT_FALSE(ClosesBlock(static_cast<std::uint8_t>(Op::Else)));
  EXPECT_FALSE(EndsLoop(endIf, 2));
  // Any nonzero byte 1 will do, here 7; the opcode must be End Block as well, so {13, 1} ends no
  // loop.
  EXPECT_TRUE(EndsLoop(endLoop, 2));
  EXPECT_FALSE(EndsLoop(endLoop, 1));  // byte 1 not available
  EXPECT_FALSE(EndsLoop(other, 2));
}

}  // namespace
}  // namespace vask::format
