/*
 * Checks that the instruction declarations, the size table, the length walker and the codec agree
 * on one byte layout. An instruction is a fixed part that includes its opcode, followed by
 * NUL-ended strings, some of them repeated per language. The walker therefore needs the language
 * count to find the end.
 */
#include "vask/format/walker.h"
#include "vask/format/instruction_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "vask/format/instruction.h"

namespace vask::format {
namespace {

TEST(InstructionDecls, AgreeWithTheSizeTable) {
  for (int op = 0; op < kSizeTableRows; ++op) {
    const auto& row = kInstructionSizeTable[op];
    const InstructionDecl* d = FindInstruction(static_cast<std::uint8_t>(op));
    // Zero fixed bytes mark an opcode with no instruction, which must have no declaration either.
    if (row.fixedBytes == 0) {
      EXPECT_EQ(d, nullptr) << op;
      continue;
    }
    ASSERT_NE(d, nullptr) << op;
    std::size_t plain = 0, lang = 0;
    for (const auto& s : d->strings) (s.kind == StringKind::Plain ? plain : lang)++;
    EXPECT_EQ(plain, row.plainStrings) << d->name;
    EXPECT_EQ(lang, row.languageStrings) << d->name;
    for (const auto& f : d->fields) EXPECT_LE(f.field.end(), row.fixedBytes) << d->name << "." << f.name;
  }
}

struct LengthCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  int languages;
  // The instruction's length in bytes, or 0 when the bytes hold no whole known instruction. The
  // message case ends in four strings, the last one empty; with 'd' in place of its NUL the fourth
  // never ends, hence 0.
  std::size_t expected;
};

TEST(InstructionLength, Cases) {
  const LengthCase cases[] = {
      {"exit", {24}, 1, 1},
      {"else", {13}, 3, 1},
      {"message, two languages", {3, 1, 'a', 0, 'b', 0, 'c', 0, 0}, 2, 9},
      {"message missing the last NUL", {3, 1, 'a', 0, 'b', 0, 'c', 0, 'd'}, 2, 0},
      {"billboard, two languages", std::vector<std::uint8_t>(31, 0), 2, 31},
      {"billboard cut short", std::vector<std::uint8_t>(30, 0), 2, 0},
      {"an undefined row", {LowestUndefinedOpcode(), 0, 0}, 1, 0},
      {"undefined 0x90", {0x90}, 1, 0},
      {"end of script", {0x3F}, 1, 0},
      {"if without strings", {12, 0}, 1, 0},
      {"call with no languages", {9, 0, 0, 0}, 0, 4},
  };
  for (const auto& c : cases) {
    auto bytes = c.bytes;
    // These two cases are made of zeros, so their opcode is set here, found by the text of `what`.
    // If a case is renamed without this line, it stays opcode 0, whose fixed part alone takes 43
    // bytes.
    if (c.what == std::string("billboard, two languages") || c.what == std::string("billboard cut short"))
      bytes[0] = 6;
    EXPECT_EQ(InstructionLength(bytes.data(), bytes.size(), 0, c.languages), c.expected) << c.what;
  }
}

TEST(InstructionCodec, RoundTripsPerLanguageGroups) {
  Instruction in;
  in.opcode = 0;
  in.fixed.assign(43, 0);
  in.fixed[1] = 0x24;
  in.plain = {"%WIN%\\a.txt", "hook"};
  in.language = {{"first"}, {"second"}};
  ByteWriter w;
  EncodeInstruction(in, 2, w);
  const auto& b = w.buffer();
  // The walker must find the same end that the encoder wrote.
  EXPECT_EQ(InstructionLength(b.data(), b.size(), 0, 2), b.size());
  ByteReader r(b.data(), b.size());
  Instruction out;
  ASSERT_TRUE(DecodeInstruction(r, 2, out));
  EXPECT_EQ(out.fixed, in.fixed);
  EXPECT_EQ(out.plain, in.plain);
  EXPECT_EQ(out.language, in.language);
  // Destination, then the descriptions of both languages, then the hook argument.
  std::string tail(reinterpret_cast<const char*>(b.data()) + 43, b.size() - 43);
  // The length is given because the text holds NULs: 12 + 6 + 7 + 5 = 30 bytes.
  EXPECT_EQ(tail, std::string("%WIN%\\a.txt\0first\0second\0hook\0", 30));
}

}  // namespace
}  // namespace vask::format
