// Disassembling and compiling again gives the same ScriptImage, for every instruction, every
// field and every flag of the instruction table, with one and with two languages.
#include <gtest/gtest.h>

#include "lexer.h"
#include "syntax.h"
#include "test_util.h"
#include "vask/format/instruction.h"
#include "vask/format/instruction_table.h"
#include "vask/format/script_header.h"

namespace vask::tools {
namespace {

const char* kTwoLanguages = "language en \"English\" code=\"ENU\"\nlanguage de \"Deutsch\" code=\"DEU\"\n";

// Every string of the instruction, distinct per string and per language.
std::string Strings(const format::InstructionDecl& d, bool twoLanguages) {
  std::string s;
  int i = 0;
  for (const auto& sd : d.strings) {
    ++i;
    if (sd.kind == format::StringKind::PerLanguage && twoLanguages) {
      s += std::string(" ") + sd.name + "[en]=" + QuoteString("E" + std::to_string(i) + "\\x");
      s += std::string(" ") + sd.name + "[de]=" + QuoteString("D" + std::to_string(i) + "\t\x7F");
    } else {
      s += std::string(" ") + sd.name + "=" + QuoteString("S" + std::to_string(i) + " C:\\dir");
    }
  }
  return s;
}

void ExpectRoundTrip(const std::string& script) {
  std::vector<std::uint8_t> first;
  ASSERT_NO_THROW(first = test::CompileText(script)) << script;
  const std::string dumped = test::Dump(first);
  std::vector<std::uint8_t> second;
  ASSERT_NO_THROW(second = test::CompileText(dumped, "dump.vsk")) << dumped;
  EXPECT_EQ(first, second) << script << "\n---- dump:\n" << dumped;
}

TEST(RoundTrip, EveryFlagOfEveryInstruction) {
  int cases = 0;
  for (bool two : {false, true}) {
    const std::string prefix = std::string("allow-open-blocks\n") + (two ? kTwoLanguages : "");
    for (const auto& d : format::AllInstructions()) {
      const std::string strings = Strings(d, two);
      ExpectRoundTrip(prefix + d.name + strings + "\n");
      auto fields = [&](std::span<const format::FieldDecl> list, bool perLanguage) {
        for (const auto& f : list) {
          const std::string key = std::string(f.name) + (perLanguage && two ? "[de]" : "");
          // Every flag by name: the bits land in the field, and the dump reads back.
          for (const auto& fl : f.flags) {
            const std::string script = prefix + d.name + " " + key + "=" + fl.name + strings + "\n";
            ExpectRoundTrip(script);
            const auto in = test::FirstInstruction(test::CompileText(script));
            const format::Field at = FieldAt(d, f, perLanguage && two ? 1 : 0);
            EXPECT_EQ(at.get(in.fixed.data()) & fl.mask, fl.value) << script;
            ++cases;
          }
          // All bits set, named or not, and an arbitrary number.
          const std::uint32_t all = f.field.width == 4 ? 0xFFFFFFFFu : (1u << (8 * f.field.width)) - 1;
          ExpectRoundTrip(prefix + d.name + " " + key + "=" + std::to_string(all) + strings + "\n");
          ExpectRoundTrip(prefix + d.name + " " + key + "=" + std::to_string(all / 3) + strings + "\n");
          cases += 2;
        }
      };
      fields(d.fields, false);
      fields(d.perLanguageFixed, true);
    }
  }
  EXPECT_GT(cases, 200);
}

TEST(RoundTrip, FixedBytesNoFieldCovers) {
  for (const auto& d : format::AllInstructions()) {
    const int length = format::FixedLength(d.opcode, 1);
    std::vector<bool> covered(static_cast<std::size_t>(length), false);
    for (const auto& f : d.fields)
      for (int i = 0; i < f.field.width; ++i) covered[f.field.offset + static_cast<std::size_t>(i)] = true;
    for (const auto& f : d.perLanguageFixed)
      for (int i = 0; i < f.field.width; ++i) covered[FieldAt(d, f, 0).offset + static_cast<std::size_t>(i)] = true;
    for (int i = 1; i < length; ++i)
      if (!covered[static_cast<std::size_t>(i)])
        ExpectRoundTrip("allow-open-blocks\n" + std::string(d.name) + " fixed[" + std::to_string(i) + "]=0xA5\n");
  }
}

TEST(RoundTrip, HeaderSettings) {
  const std::string script = std::string(kTwoLanguages) +
      "language-dialog title=\"Sprache\" prompt=\"Choose:\"\n"
      "title[en] \"Setup\"\ntitle[de] \"Installation\"\n"
      "message-text 3 \"Copying\"\nmessage-text[de] 4 \"(ohne)\"\n"
      "log-file \"%MAINDIR%\\\\x.log\"\nfont \"Arial\" size=9 charset=1\n"
      "dialog-position 7\nno-log\ndisplay-pacing off\nvolume-size 1457664\nfirst-volume-offset 30000\n"
      "total-bytes 12345\npackage base-name=\"pkg\" id=0xDEADBEEF\nheader-unused 7\nheader-unused-string \"u\"\n"
      "status file=\"s\" template=\"t\" manufacturer=\"m\" product=\"p\" version=\"v\" serial=\"n\" mif=\"f\"\n"
      "exit\n";
  ExpectRoundTrip(script);
  ExpectRoundTrip("header-flags 0x1F\nexit\n");
  ExpectRoundTrip("header-flags 0x03\nexit\n");
  ExpectRoundTrip("");
  // A volume size of 0 or less is one volume; a negative one must survive the dump too.
  ExpectRoundTrip("volume-size -256\nexit\n");
}

TEST(RoundTrip, BlocksAndShortFormsDumpToTheSameBytes) {
  ExpectRoundTrip(
      "if A == \"1\"\n  while B != \"\" first-pass\n    set B = \"\"\n  end\nelse\n  message two-answers title=\"t\" text=\"x\"\n"
      "  end\nend\nif call f19 \"1\" \"C:\\\\x\"\n  call \"ext.dll\" \"Run\" \"a\" 5 or-abandon close-progress\nend\n"
      "while call \"ext.dll\" \"More\" first-pass\nend\nhandler exit\nexit\n");
  // A second else in one block only compiles with allow-open-blocks: the dump must say so.
  ExpectRoundTrip("allow-open-blocks\nif A == \"1\"\nelse\nelse\nend\n");
}

}  // namespace
}  // namespace vask::tools

namespace vask::tools {
namespace {

// Images changed at random bytes either fail to disassemble with an error or round trip exactly.
TEST(RoundTrip, DamagedImagesDumpExactlyOrFailCleanly) {
  const auto base = test::CompileText(std::string(kTwoLanguages) +
                                      "if A == \"1\"\n  billboard center-x start[de]=5 size=9\n  set B += \"x\"\nelse\n"
                                      "  install-from wildcard fileSize=3 destination=\"d\" source=\"s\\\\*.*\"\nend\n"
                                      "registry root=current-user key=\"k\" data=\"v\"\nexit\n");
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  int dumped = 0;
  for (int round = 0; round < 300; ++round) {
    auto image = base;
    for (int k = 0; k < 3; ++k) image[next() % image.size()] = static_cast<std::uint8_t>(next());
    std::string text;
    try {
      text = test::Dump(image);
    } catch (const std::runtime_error&) {
      continue;  // reported as an error: fine
    }
    ++dumped;
    std::vector<std::uint8_t> again;
    try {
      again = test::CompileText(text, "dump.vsk");
    } catch (const CompileError& e) {
      // Only a string that grew past its limit (a NUL overwritten) may refuse to compile back.
      EXPECT_NE(std::string(e.what()).find("characters long"), std::string::npos) << e.formatted();
      continue;
    }
    EXPECT_EQ(again, image) << text;
  }
  EXPECT_GT(dumped, 100);
}

}  // namespace
}  // namespace vask::tools
