/*
 * Encodes instructions to bytes and reads them back through InstructionView, which resolves
 * strings and fields in place for one selected language. Read takes the buffer, its size, an
 * offset, the number of languages and the selected one, and must succeed before the view is asked
 * for anything. The view works on the caller's buffer, so changes made on either side show on the
 * other, and the buffer has to outlive it.
 */
#include "vask/format/instruction_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vask/format/instruction_table.h"

namespace vask::format {
namespace {

std::vector<std::uint8_t> Encode(const Instruction& in, int languages) {
  ByteWriter w;
  EncodeInstruction(in, languages, w);
  return w.buffer();
}

TEST(InstructionView, ResolvesPlainAndSelectedLanguageStrings) {
  // Inert mixes one plain string with a group of four per-language strings; Call Function has two
  // plain strings before its group; Display Message only a group.
  struct Case {
    Op op;
    std::vector<std::string> plain;
    std::vector<std::vector<std::string>> language;
  };
  const Case cases[] = {
      {Op::Inert, {"p"}, {{"a0", "b0", "c0", "d0"}, {"a1", "b1", "c1", "d1"}, {"a2", "b2", "c2", "d2"}}},
      {Op::CallFunction, {"lib.dll", "Fn"}, {{"x0"}, {"x1"}, {"x2"}}},
      {Op::DisplayMessage, {}, {{"t0", "m0"}, {"t1", "m1"}, {"t2", "m2"}}},
  };
  for (const Case& c : cases) {
    Instruction in;
    in.opcode = static_cast<std::uint8_t>(c.op);
    in.plain = c.plain;
    in.language = c.language;
    std::vector<std::uint8_t> bytes = Encode(in, 3);
    // The same bytes are read once per language. The plain strings must stay the same while text()
    // follows the selection: for Inert with language 1, text(2) is "c1".
    for (int lang = 0; lang < 3; ++lang) {
      InstructionView v;
      ASSERT_TRUE(InstructionView::Read(bytes.data(), bytes.size(), 0, 3, lang, v));
      EXPECT_EQ(v.length(), bytes.size());
      for (std::size_t i = 0; i < c.plain.size(); ++i) EXPECT_STREQ(v.plain(i), c.plain[i].c_str());
      for (std::size_t i = 0; i < c.language[0].size(); ++i)
        EXPECT_STREQ(v.text(i), c.language[static_cast<std::size_t>(lang)][i].c_str()) << lang << " " << i;
      // An index one past the last string gives an empty string, not null, so callers may use the
      // result unchecked.
      EXPECT_STREQ(v.plain(c.plain.size()), "");
      EXPECT_STREQ(v.text(c.language[0].size()), "");
    }
  }
}

TEST(InstructionView, FieldsAndPerLanguageGroup) {
  namespace bb = layout::display_billboard;
  Instruction in;
  in.opcode = static_cast<std::uint8_t>(Op::DisplayBillboard);
  in.fixed.assign(static_cast<std::size_t>(FixedLength(in.opcode, 2)), 0);
  std::vector<std::uint8_t> bytes = Encode(in, 2);
  bb::kFlags.set(bytes.data(), 0x4001);
  bb::kSize.set(bytes.data(), 111);
  bb::ForLanguage(bb::kSize, 1).set(bytes.data(), 0xFFFFFFFF);
  InstructionView v;
  ASSERT_TRUE(InstructionView::Read(bytes.data(), bytes.size(), 0, 2, 1, v));
  EXPECT_EQ(v.get(bb::kFlags), 0x4001u);
  // Language 1 is selected, so this lands on the value set in the second group above and not on
  // language 0's 111. The field is signed, which turns 0xFFFFFFFF into -1.
  EXPECT_EQ(v.getSigned(v.languageField(Field{8, 4, true})), -1);
  // A field beyond this instruction's fixed part reads as 0 and is never written.
  const Field outside{40, 4};
  EXPECT_EQ(v.get(outside), 0u);
  v.set(outside, 7);
  v.set(bb::kFlags, 0x0002);
  EXPECT_EQ(bb::kFlags.get(bytes.data()), 0x0002u);
}

TEST(InstructionView, RefusesWhatDoesNotEndInside) {
  Instruction in;
  in.opcode = static_cast<std::uint8_t>(Op::IfWhile);
  in.plain = {"V", "x"};
  std::vector<std::uint8_t> bytes = Encode(in, 1);
  InstructionView v;
  EXPECT_FALSE(InstructionView::Read(bytes.data(), bytes.size() - 1, 0, 1, 0, v));  // last NUL cut off
  EXPECT_FALSE(InstructionView::Read(bytes.data(), bytes.size(), 0, 1, 1, v));      // no such language
  // The opcode is taken from the table, so declaring a new instruction does not break this case.
  std::uint8_t undefined[] = {LowestUndefinedOpcode(), 0, 0};
  EXPECT_FALSE(InstructionView::Read(undefined, sizeof undefined, 0, 1, 0, v));
  // The intact bytes read well into the same view, so the refusals above came from their
  // arguments.
  EXPECT_TRUE(InstructionView::Read(bytes.data(), bytes.size(), 0, 1, 0, v));
  // With no languages an instruction carries no per-language strings.
  in.opcode = static_cast<std::uint8_t>(Op::DisplayMessage);
  bytes = Encode(in, 0);
  ASSERT_TRUE(InstructionView::Read(bytes.data(), bytes.size(), 0, 0, 0, v));
  EXPECT_STREQ(v.text(0), "");
}

}  // namespace
}  // namespace vask::format
