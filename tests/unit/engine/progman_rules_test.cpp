#include "sysconfig/progman_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "variables/expand.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {
namespace {

namespace pmc = vask::format::layout::program_manager_command;

class ProgmanCommandCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.Allocate());
    ASSERT_TRUE(FillPercentSlot(t));
    SetVariable(t, "MAINDIR", "C:\\Program Files\\Acme (x86)");
  }
  void TearDown() override { t.Free(); }
  VariableTable t;
};

// Values typed by users or set over DDE, in and outside double quotes: a value outside quotes
// that holds [ ] ( ) , or ", or one inside quotes that holds ", would end the argument or the
// command and start another; such a command is refused whole.
TEST_F(ProgmanCommandCheck, HostileValuesInAndOutsideQuotes) {
  struct Case {
    const char* stored;
    const char* value;  // of G
    const char* sent;   // null: refused
  } cases[] = {
      {"[CreateGroup(%G%", "Acme Tools", "[CreateGroup(Acme Tools"},
      {"[CreateGroup(%G%", "X)][DeleteGroup(Tools", nullptr},
      {"[CreateGroup(%G%", "A[B", nullptr},
      {"[CreateGroup(%G%", "A]B", nullptr},
      {"[CreateGroup(%G%", "A(B", nullptr},
      {"[CreateGroup(%G%", "A)B", nullptr},
      {"[CreateGroup(%G%", "A,1", nullptr},
      {"[CreateGroup(%G%", "A\"B", nullptr},
      {"[CreateGroup(\"%G%\"", "X)][DeleteGroup(Tools", "[CreateGroup(\"X)][DeleteGroup(Tools\""},
      {"[CreateGroup(\"%G%\"", "Acme, Inc. (Tools)", "[CreateGroup(\"Acme, Inc. (Tools)\""},
      {"[CreateGroup(\"%G%\"", "X\")][DeleteGroup(\"Tools", nullptr},
      {"[CreateGroup(\"%G%\"", "\"", nullptr},
      // After a quoted argument the next one is outside quotes again.
      {"[AddItem(\"%MAINDIR%\\A.EXE\",%G%)]", "My App", "[AddItem(\"C:\\Program Files\\Acme (x86)\\A.EXE\",My App)]"},
      {"[AddItem(\"%MAINDIR%\\A.EXE\",%G%)]", "My,App", nullptr},
      {"[AddItem(%MAINDIR%\\A.EXE,\"%G%\")]", "My App", nullptr},  // the directory's brackets, unquoted
      // Percent signs and unknown names are the script's own text.
      {"[AddItem(\"%G%\",100%%)]", "A.EXE", "[AddItem(\"A.EXE\",100%)]"},
      {"[ShowGroup(%NOSUCH%Acme,1)]", "", "[ShowGroup(Acme,1)]"},
      {"[CreateGroup(%G%", "", "[CreateGroup("},
  };
  for (const Case& c : cases) {
    SetVariable(t, "G", c.value);
    char out[pmc::kCommandLimit];
    const bool sent = ExpandProgmanCommand(t, c.stored, out, sizeof out);
    EXPECT_EQ(sent, c.sent != nullptr) << c.stored << " with " << c.value;
    if (sent && c.sent) {
      EXPECT_STREQ(out, c.sent) << c.stored << " with " << c.value;
    }
  }
}

// A command that fills its buffer (255 characters) keeps the whole suffix.
TEST_F(ProgmanCommandCheck, FullCommandKeepsItsSuffix) {
  const std::string name(255 - std::string("[CreateGroup(\"\"").size(), 'N');
  SetVariable(t, "G", name);
  char out[pmc::kCommandLimit];
  ASSERT_TRUE(ExpandProgmanCommand(t, "[CreateGroup(\"%G%\"", out, sizeof out));
  ASSERT_EQ(std::string(out).size(), 255u);
  const std::string nt = ProgmanCommandText(out, pmc::kGroupSuffix | pmc::kSuffixArgument, false);
  EXPECT_EQ(nt, "[CreateGroup(\"" + name + "\",1)]");
  EXPECT_EQ(ProgmanCommandText(out, pmc::kGroupSuffix, true), "[CreateGroup(\"" + name + "\")]");
  // A value cut to the buffer is checked as far as it goes in.
  SetVariable(t, "G", std::string(250, 'x') + "),(");
  ASSERT_TRUE(ExpandProgmanCommand(t, "[CreateGroup(%G%", out, sizeof out));
  EXPECT_EQ(std::string(out), "[CreateGroup(" + std::string(242, 'x'));
  SetVariable(t, "G", std::string(230, 'x') + "),(");
  EXPECT_FALSE(ExpandProgmanCommand(t, "[CreateGroup(%G%", out, sizeof out));
}

TEST(ProgmanRules, GroupSuffixPerPlatform) {
  struct Case {
    std::uint8_t flags;
    bool family95;
    const char* text;
  } cases[] = {
      {pmc::kGroupSuffix | pmc::kSuffixArgument, false, "[CreateGroup(Tools,1)]"},
      {pmc::kGroupSuffix, false, "[CreateGroup(Tools,0)]"},
      {pmc::kGroupSuffix | pmc::kSuffixArgument, true, "[CreateGroup(Tools)]"},
      {pmc::kGroupSuffix, true, "[CreateGroup(Tools)]"},
      {0, false, "[CreateGroup(Tools"},
      {pmc::kSuffixArgument, true, "[CreateGroup(Tools"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgmanCommandText("[CreateGroup(Tools", c.flags, c.family95), c.text) << int(c.flags) << c.family95;
}

// The reply is copied to its first NUL, at most size - 1 bytes, and always terminated.
TEST(ProgmanRules, GroupListCopyIsBoundedAndTerminated) {
  constexpr std::size_t kSize = 30720;
  struct Case {
    std::string data;
    std::size_t copied;
  } cases[] = {
      {std::string(kSize, 'G'), kSize - 1},
      {std::string(kSize + 100, 'G'), kSize - 1},
      {std::string(kSize - 1, 'G'), kSize - 1},
      {std::string("Accessories\r\nGames\r\n\0junk", 25), 20},
      {std::string(), 0},
  };
  for (const Case& c : cases) {
    std::vector<char> out(kSize + 8, '#');
    EXPECT_EQ(CopyGroupList(out.data(), kSize, c.data.data(), c.data.size()), c.copied);
    EXPECT_EQ(out[c.copied], 0);
    EXPECT_EQ(std::string(out.data()), c.data.substr(0, c.copied));
    for (std::size_t i = kSize; i < out.size(); ++i) EXPECT_EQ(out[i], '#') << "written past the buffer";
  }
  char one[1] = {'#'};
  EXPECT_EQ(CopyGroupList(one, 1, "Games", 6), 0u);
  EXPECT_EQ(one[0], 0);
  char some[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(CopyGroupList(some, sizeof some, nullptr, 10), 0u);
  EXPECT_EQ(some[0], 0);
}

TEST(ProgmanRules, GroupListNames) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(GroupListNames("Accessories\r\nGames\r\nStartUp\r\n"), (Names{"Accessories", "Games", "StartUp"}));
  EXPECT_EQ(GroupListNames("Accessories\nGames"), (Names{"Accessories", "Games"}));
  EXPECT_EQ(GroupListNames("A\r\rB\r\n\r\n C "), (Names{"A", "B", " C "}));
  EXPECT_EQ(GroupListNames(""), Names{});
}

}  // namespace
}  // namespace vask::engine
