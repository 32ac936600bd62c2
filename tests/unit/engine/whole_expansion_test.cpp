#include "variables/whole_expansion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "variables/expand.h"

namespace vask::engine {
namespace {

TEST(WholeExpansion, TellsACutText) {
  VariableTable t;
  ASSERT_TRUE(t.Allocate());
  SetVariable(t, "LONG", std::string(255, 'L'));
  struct Case {
    std::string source;
    std::size_t size;
    bool whole;
    std::string result;
  };
  SetVariable(t, "SHORT", "s");
  ASSERT_TRUE(FillPercentSlot(t));
  const Case cases[] = {
      {"abc", 4, true, "abc"},
      {"abcd", 4, false, "abc"},
      {"%LONG%", 256, true, std::string(255, 'L')},
      {"x%LONG%", 256, false, "x" + std::string(254, 'L')},
      {"%LONG%\\%LONG%", 512, true, std::string(255, 'L') + "\\" + std::string(255, 'L')},
      {"", 1, true, ""},
      // A reference cut in two by the limit: what is left of it would be taken as a lone '%'.
      {"%LONG%%LONG%\\%LONG%", 512, false, std::string(255, 'L') + std::string(255, 'L') + "\\"},
      // A source longer than the buffer whose expansion is shorter: cut before it was expanded.
      {"A%" + std::string(600, 'x') + "%B", 256, false, "A"},
      {"%short%%%" + std::string(250, 'y'), 260, true, "s%" + std::string(250, 'y')},
      // The expansion would fit, but the text is cut to the buffer before it is expanded.
      {"%short%%%" + std::string(250, 'y'), 253, false, "s%" + std::string(243, 'y')},
      {"a%nope%b%", 16, true, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + std::to_string(c.size));
    std::string buffer(c.size, '#');
    EXPECT_EQ(ExpandWhole(t, buffer.data(), c.source.c_str(), c.size), c.whole);
    EXPECT_EQ(std::string(buffer.c_str()), c.result);
  }
  t.Free();
}

TEST(WholeExpansion, LengthIsThatOfAnUnlimitedExpansion) {
  VariableTable t;
  ASSERT_TRUE(t.Allocate());
  ASSERT_TRUE(FillPercentSlot(t));
  SetVariable(t, "A", "first");
  SetVariable(t, "a", "second");
  SetVariable(t, "LONG", std::string(255, 'L'));
  SetVariable(t, "EMPTY", "");
  const std::string sources[] = {
      "",   "plain",      "%A%",      "%a%",           "%LONG%%LONG%%LONG%%LONG%",
      "%%", "100%% sure", "%EMPTY%x", "%nope%y",       "lone % rest",
      "%A", "%A%%",       "x%LONG",   "%Long%-%long%",
  };
  for (const std::string& s : sources) {
    SCOPED_TRACE(s);
    std::string wide(4096, '#');
    ExpandVariables(t, wide.data(), s.c_str(), wide.size());
    EXPECT_EQ(ExpandedLength(t, s.c_str()), std::strlen(wide.c_str()));
  }
  t.Free();
}

}  // namespace
}  // namespace vask::engine
