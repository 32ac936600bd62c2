/*
 * Checks the instruction declarations against themselves, against the engine's field constants and
 * against the sizes of the image format. The first test walks all declarations and gives each
 * fixed byte at most one owner, with CheckFlags looking into the flags of each field. Two more
 * follow single instructions: the billboard, whose fixed part grows with the number of languages,
 * and install, whose flags are combined by name. The last compares the derived size table with
 * rows written out by hand, so a slip in a declaration cannot move the expected values along with
 * it.
 */
#include "vask/format/instruction_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>


namespace vask::format {
namespace {

// Accepts a lower-case letter followed by letters and digits only; the empty string fails. Inner
// capitals are not required, so "start" passes.
bool IsCamelCase(const std::string& s) {
  if (s.empty() || !(s[0] >= 'a' && s[0] <= 'z')) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Accepts lower-case letters, digits and single hyphens between them. A hyphen at either end, two
// in a row or an empty string fail.
bool IsKebabCase(const std::string& s) {
  if (s.empty() || s.front() == '-' || s.back() == '-') return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return s.find("--") == std::string::npos;
}

// Gives the bits a field can hold: 0xFF for one byte, 0xFFFF for two. Four bytes are handled apart
// because shifting a 32-bit value by 32 is undefined.
std::uint32_t WidthMask(const Field& f) { return f.width >= 4 ? ~0u : (1u << (8 * f.width)) - 1; }

// Checks the named flags of one field. A flag is a mask and the value its bits take, so several
// flags may share a mask as long as their values differ, and a value of 0 is allowed. A mask of 0
// is not, since it would select nothing.
void CheckFlags(const InstructionDecl& d, const FieldDecl& f) {
  std::set<std::string> names;
  std::set<std::pair<std::uint32_t, std::uint32_t>> values;
  for (const auto& flag : f.flags) {
    const std::string where = std::string(d.name) + "." + f.name + ":" + flag.name;
    EXPECT_NE(flag.mask, 0u) << where;
    EXPECT_EQ(flag.value & ~flag.mask, 0u) << where << " value outside its mask";
    EXPECT_EQ(flag.mask & ~WidthMask(f.field), 0u) << where << " mask wider than the field";
    EXPECT_TRUE(IsKebabCase(flag.name)) << where;
    EXPECT_TRUE(names.insert(flag.name).second) << where << " named twice";
    EXPECT_TRUE(values.insert({flag.mask, flag.value}).second) << where << " value named twice";
  }
}

TEST(InstructionDecls, NamesFlagsAndFieldsAreConsistent) {
  std::set<std::string> keywords;
  for (const auto& d : AllInstructions()) {
    EXPECT_TRUE(IsKebabCase(d.name)) << d.name;
    EXPECT_TRUE(keywords.insert(d.name).second) << d.name << " used twice";
    EXPECT_NE(std::string(d.synopsis), "") << d.name;
    // This has to hold before the size table is read for the opcode, so a failure ends the test
    // here.
    ASSERT_TRUE(HasSize(d.opcode)) << d.name;
    const int fixed = kInstructionSizeTable[d.opcode].fixedBytes;

    // One owner per fixed byte: the opcode, a field, or language 0's repeated group.
    std::vector<std::string> owner(static_cast<std::size_t>(fixed));
    owner[0] = "opcode";
    // Marks the field's bytes as taken and reports any that already have an owner. The ASSERT
    // leaves only this lambda, not the test; it keeps the index inside owner when a field reaches
    // too far.
    auto claim = [&](const Field& f, const std::string& name) {
      for (std::size_t b = f.offset; b < f.end(); ++b) {
        ASSERT_LT(b, owner.size()) << d.name << "." << name << " beyond the fixed bytes";
        EXPECT_EQ(owner[b], "") << d.name << "." << name << " overlaps " << owner[b];
        owner[b] = name;
      }
    };
    // One set serves the fields, the per-language fields and the strings, so a string cannot take
    // a field's name within the same instruction.
    std::set<std::string> names;
    for (const auto& f : d.fields) {
      EXPECT_TRUE(f.field.width == 1 || f.field.width == 2 || f.field.width == 4) << d.name << "." << f.name;
      EXPECT_TRUE(IsCamelCase(f.name)) << d.name << "." << f.name;
      EXPECT_TRUE(names.insert(f.name).second) << d.name << "." << f.name << " named twice";
      EXPECT_NE(std::string(f.meaning), "") << d.name << "." << f.name;
      claim(f.field, f.name);
      CheckFlags(d, f);
    }
    for (const auto& f : d.perLanguageFixed) {
      EXPECT_TRUE(IsCamelCase(f.name)) << d.name << "." << f.name;
      EXPECT_TRUE(names.insert(f.name).second) << d.name << "." << f.name << " named twice";
      // Offsets in perLanguageFixed count from the start of a group. A field ending past the
      // stride would run into the next language's group.
      EXPECT_LE(f.field.end(), d.perLanguageStride) << d.name << "." << f.name << " outside its group";
      // PerLanguageField turns the offset within the group into one within the instruction.
      // Language 0 is enough here, as the table's fixed bytes take in its group.
      claim(PerLanguageField(d, f.field, 0), f.name);
      CheckFlags(d, f);
    }
    for (const auto& s : d.strings) {
      EXPECT_TRUE(IsCamelCase(s.name)) << d.name << "." << s.name;
      EXPECT_TRUE(names.insert(s.name).second) << d.name << "." << s.name << " named twice";
      EXPECT_NE(std::string(s.meaning), "") << d.name << "." << s.name;
    }
  }
}

TEST(InstructionDecls, BillboardRepeatsItsItemReferencePerLanguage) {
  const InstructionDecl* d = FindInstruction(static_cast<std::uint8_t>(Op::DisplayBillboard));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->perLanguageFixed.size(), 3u);
  EXPECT_EQ(d->perLanguageStride, kBillboardLanguageBytes);
  const int languages = 3;
  const auto op = static_cast<std::uint8_t>(Op::DisplayBillboard);
  // The last language's group ends exactly where the instruction's fixed part ends.
  const Field last = PerLanguageField(*d, d->perLanguageFixed.back().field, languages - 1);
  EXPECT_EQ(last.end(), static_cast<std::size_t>(FixedLength(op, languages)));
  for (const auto& f : d->perLanguageFixed) {
    // Picks the engine's constant by name; whatever is not "start" or "end" is taken for the size,
    // which works because the instruction has three such fields, as asserted above.
    const Field engine = f.name == std::string("start") ? layout::display_billboard::kStart
                         : f.name == std::string("end") ? layout::display_billboard::kEnd
                                                        : layout::display_billboard::kSize;
    for (int l = 0; l < languages; ++l)
      EXPECT_EQ(PerLanguageField(*d, f.field, l).offset, layout::display_billboard::ForLanguage(engine, l).offset)
          << f.name << " language " << l;
  }

  // The codec carries every language's group through unchanged.
  Instruction in;
  in.opcode = op;
  in.fixed.assign(static_cast<std::size_t>(FixedLength(op, languages)), 0);
  in.fixed[0] = op;
  // Each language gets its own value, 0x1000, 0x2000 and 0x3000, so groups that were swapped or
  // repeated by the codec would show. They are written through the declaration and read back
  // through the engine's constant.
  for (int l = 0; l < languages; ++l)
    PerLanguageField(*d, d->perLanguageFixed[0].field, l).set(in.fixed.data(), 0x1000u * (l + 1));
  ByteWriter w;
  EncodeInstruction(in, languages, w);
  ByteReader r(w.buffer().data(), w.size());
  Instruction out;
  ASSERT_TRUE(DecodeInstruction(r, languages, out));
  for (int l = 0; l < languages; ++l)
    EXPECT_EQ(layout::display_billboard::ForLanguage(layout::display_billboard::kStart, l).get(out.fixed.data()),
              0x1000u * (l + 1));
}

TEST(InstructionDecls, FlagNamesComposeIntoTheirFields) {
  // Group values replace each other; single bits add up.
  const InstructionDecl* d = FindInstruction(std::string_view("install"));
  ASSERT_NE(d, nullptr);
  const FieldDecl& f = d->fields[0];
  ASSERT_EQ(std::string(f.name), "fileFlags");
  // Each flag first clears its mask and then sets its value. "date-newer-or-equal" thus replaces
  // the "date-newer" set before it, while "shared" and "no-progress" have bits of their own and
  // stay beside it.
  std::uint32_t v = 0;
  for (const char* name : {"shared", "date-newer", "date-newer-or-equal", "no-progress"})
    for (const auto& flag : f.flags)
      if (flag.name == std::string(name)) v = (v & ~flag.mask) | flag.value;
  EXPECT_EQ(v, layout::install_file::kShared | layout::install_file::kDateNewerOrEqual |
                   layout::install_file::kNoProgress);
}

}  // namespace
}  // namespace vask::format

namespace vask::format {
namespace {

// The size table is derived from the declarations; these are the rows as the image format fixes
// them, so that a field added to or dropped from a declaration by mistake cannot change how far an
// instruction reaches. Which rows stay undefined is the declarations' alone (a new instruction is
// its row): the walk's tests take them from the table.
TEST(InstructionSizeTable, DerivedRowsMatchTheImageFormat) {
  // A row holds the opcode, its fixed bytes including the opcode byte, its plain strings and the
  // strings in each language's group. Opcodes 0 and 18 both have 43 fixed bytes and differ by one
  // plain string, the source. Opcodes without a row here are not compared.
  struct Row { int op, fixed, plain, perLanguage; };
  static constexpr Row kFormat[] = {
      {0, 43, 2, 1}, {2, 2, 1, 4},  {3, 2, 0, 2},  {4, 2, 0, 1},  {5, 1, 3, 0},  {6, 19, 0, 0},
      {7, 2, 3, 0},  {8, 2, 0, 0},  {9, 2, 2, 1},  {10, 3, 3, 0}, {11, 2, 1, 0}, {12, 2, 2, 0},
      {13, 1, 0, 0}, {15, 1, 0, 0}, {16, 1, 0, 0}, {17, 1, 1, 0}, {18, 43, 3, 1}, {20, 13, 2, 0},
      {21, 2, 2, 0}, {22, 1, 1, 0}, {23, 6, 1, 0}, {24, 1, 0, 0}, {25, 2, 3, 0}, {26, 2, 2, 0},
      {27, 1, 0, 0}, {28, 1, 1, 0}, {29, 1, 2, 0}, {30, 2, 1, 0},
  };
  for (const Row& r : kFormat) {
    const SizeRow& row = kInstructionSizeTable[static_cast<std::size_t>(r.op)];
    EXPECT_EQ(row.fixedBytes, r.fixed) << "opcode " << r.op;
    EXPECT_EQ(row.plainStrings, r.plain) << "opcode " << r.op;
    EXPECT_EQ(row.languageStrings, r.perLanguage) << "opcode " << r.op;
  }
}

}  // namespace
}  // namespace vask::format
