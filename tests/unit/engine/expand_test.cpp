#include "variables/expand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vask::engine {
namespace {

class ExpandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.Allocate());
    ASSERT_TRUE(NameVariableSlot(t, kCmdLineSlot, "CMDLINE"));
    ASSERT_TRUE(NameVariableSlot(t, kLangSlot, "LANG"));
    // Stores "%%" as a name with the value "%", so a doubled sign is resolved like any other
    // reference.
    ASSERT_TRUE(FillPercentSlot(t));
    ASSERT_TRUE(NameVariableSlot(t, kWinSlot, "WIN"));
    SetVariableByIndex(t, kWinSlot, "C:\\WINDOWS");
    // A value that looks like a reference shows whether inserted text gets expanded again.
    SetVariable(t, "LOOP", "%WIN%");
    SetVariable(t, "EMPTY", "");
    SetVariable(t, "\xC9T", "summer");  // a name with a letter outside A-Z
    SetVariable(t, "A", "first");
    // Setting "a" does not overwrite "A", though a reference matches either one; the earlier slot
    // then answers "%a%".
    SetVariable(t, "a", "second");
    SetVariable(t, "LONG", std::string(255, 'L'));
  }
  void TearDown() override { t.Free(); }

  // Expands into a fresh buffer of `size` bytes followed by guard bytes that must stay untouched.
  std::string Into(const std::string& source, std::size_t size) {
    std::vector<char> buffer(size + 8, '#');
    ExpandVariables(t, buffer.data(), source.c_str(), size);
    for (std::size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "written past the size";
    // With size 0 nothing is written, so there is no terminated text to read back.
    return size ? std::string(buffer.data()) : std::string();
  }
  // The same in place: the text already stands in the buffer.
  std::string InPlace(const std::string& source, std::size_t size) {
    std::vector<char> buffer(source.size() + size + 8, '#');
    std::memcpy(buffer.data(), source.c_str(), source.size() + 1);
    ExpandVariables(t, buffer.data(), buffer.data(), size);
    // A source that does not fit has already put its own bytes past the size, so the guard can be
    // checked only for shorter ones.
    if (source.size() < size) {
      for (std::size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "written past the size";
    }
    return size ? std::string(buffer.data()) : std::string();
  }

  VariableTable t;
};

TEST_F(ExpandTest, ReferencesLimitsAndPercentSigns) {
  struct Case {
    const char* what;
    std::string source;
    std::size_t size;
    std::string expected;
  };
  const std::string L253(253, 'L');
  // The source is cut before references are looked for: "abcd%WIN%" with size 7 becomes "abcd%W",
  // whose lone sign swallows the rest. The result is cut as well: the 10 characters of WIN between
  // "ab" and "cd" make 14, so size 15 just holds them and their NUL.
  const Case cases[] = {
      {"a reference", "%WIN%\\SYSTEM", 256, "C:\\WINDOWS\\SYSTEM"},
      {"case does not matter", "%win%\\x", 256, "C:\\WINDOWS\\x"},
      {"a doubled percent sign", "100%% sure", 256, "100% sure"},
      {"a lone percent sign takes the rest", "100% sure", 256, "100"},
      {"only a percent sign", "%", 256, ""},
      {"an unknown reference is deleted", "%UNKNOWN%done", 256, "done"},
      {"a name is matched with its closing sign", "%WINDIR%x", 256, "x"},
      {"%% is not scanned again", "%%WIN%%", 256, "%WIN%"},
      {"a value is inserted literally", "[%LOOP%]", 256, "[%WIN%]"},
      {"an empty value", "%EMPTY%x", 256, "x"},
      {"references side by side", "%WIN%%WIN%", 256, "C:\\WINDOWSC:\\WINDOWS"},
      {"letters outside A-Z match exactly", "%\xC9T%/%\xC9t%/%\xE9T%", 256, "summer/summer/"},
      {"the first slot wins", "%a%", 256, "first"},
      {"no reference", "plain text", 256, "plain text"},
      {"empty text", "", 256, ""},
      {"a longer result is cut", "%WIN%\\SYSTEM", 10, "C:\\WINDOW"},
      {"the text after a value is cut", "ab%WIN%cd", 12, "abC:\\WINDOW"},
      {"the text after a value fits exactly", "ab%WIN%cd", 15, "abC:\\WINDOWScd"},
      {"a longer source is cut first", "abcdefghij", 5, "abcd"},
      {"a reference cut by the size is a lone sign", "abcd%WIN%", 7, "abcd"},
      {"a value up to the last byte", "ab%LONG%", 256, "ab" + L253},
      {"a value past the last byte", "ab%LONG%tail", 256, "ab" + L253},
      {"room for the NUL only", "%WIN%", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Into(c.source, c.size), c.expected);
    EXPECT_EQ(InPlace(c.source, c.size), c.expected);
  }
}

TEST_F(ExpandTest, SizeZeroTouchesNothing) {
  char buffer[4] = {'x', 'y', 'z', 0};
  ExpandVariables(t, buffer, "%WIN%", 0);
  EXPECT_STREQ(buffer, "xyz");
  ExpandVariables(t, buffer, buffer, 0);
  EXPECT_STREQ(buffer, "xyz");
}

TEST_F(ExpandTest, OverlappingBuffersGetTheWholeText) {
  struct Case {
    std::ptrdiff_t shift;  // where the buffer starts, from the source
    const char* text;
    const char* expanded;
  };
  const Case cases[] = {
      {-3, "plain text", "plain text"},
      {3, "plain text", "plain text"},
      {-3, "a%WIN%b", "aC:\\WINDOWSb"},
      {3, "a%WIN%b", "aC:\\WINDOWSb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " shifted " + std::to_string(c.shift));
    char area[64] = {};
    char* source = area + 8;
    std::strcpy(source, c.text);
    ExpandVariables(t, source + c.shift, source, 40);
    EXPECT_STREQ(source + c.shift, c.expanded);
  }
}

// The slot is source, destination and looked-up value at once. The inserted value must be the one
// from before the call: "<", then "<%SELF%>", then ">".
TEST_F(ExpandTest, AValueSlotExpandedInPlaceKeepsItsOwnValue) {
  char* slot = FindOrAddVariable(t, "SELF");
  std::strcpy(slot, "<%SELF%>");
  ExpandVariables(t, slot, slot, kVariableValueSlot);
  EXPECT_STREQ(slot, "<<%SELF%>>");
}

TEST_F(ExpandTest, BrokenSlotsAreReadWithinTheirBytes) {
  // What an extension may leave before the engine repairs the table: a count past the capacity
  // and slots without their NUL.
  std::memset(t.names[kVariableSlots - 1], 'N', kVariableNameSlot);
  std::memset(t.values[kVariableSlots - 1], 'v', kVariableValueSlot);
  t.names[kVariableSlots - 1][0] = '%';
  t.count = 400;
  EXPECT_EQ(Into("%WIN%", 256), "C:\\WINDOWS");
  // The name fills its whole slot and has no closing sign, so it can match only if the comparison
  // stops at the slot's end. The 256 value bytes are then cut to 255, which leaves no room for the
  // "!".
  const std::string name = "%" + std::string(kVariableNameSlot - 1, 'N');
  EXPECT_EQ(Into(name + "!", 256), std::string(255, 'v'));
}

TEST(NextField, FieldsAreSplitByDel) {
  struct Case {
    const char* what;
    const char* text;
    std::size_t size;
    std::vector<std::string> fields;  // taken in order; then the rest is empty
  };
  const Case cases[] = {
      {"two fields", "a\x7F" "b", 256, {"a", "b", ""}},
      {"one field", "abc", 256, {"abc", ""}},
      {"no text", "", 256, {"", ""}},
      {"empty fields", "\x7F\x7Fx", 256, {"", "", "x", ""}},
      {"a field is cut to its destination but still consumed", "abcd\x7F" "e", 3, {"ab", "e"}},
  };
  // Each call gets the rest returned by the one before. At the end of the text it keeps returning
  // that end, so further calls give empty fields.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const char* rest = c.text;
    for (const auto& expected : c.fields) {
      std::vector<char> field(c.size, '#');
      rest = NextField(field.data(), field.size(), rest);
      // With size 3, "abcd" is stored as "ab"; the dropped "cd" must not turn up as the next
      // field.
      EXPECT_EQ(std::string(field.data()), expected);
    }
    EXPECT_EQ(*rest, 0);
  }
}

TEST(PercentSlot, FilledAtStartUp) {
  VariableTable t;
  EXPECT_FALSE(FillPercentSlot(t));
  ASSERT_TRUE(t.Allocate());
  EXPECT_TRUE(FillPercentSlot(t));
  EXPECT_STREQ(t.names[kPercentSlot], "%%");
  EXPECT_STREQ(t.values[kPercentSlot], "%");
  // The count covers the slots up to and including this one, even though the earlier ones have not
  // been named yet.
  EXPECT_EQ(t.count, kPercentSlot + 1);
  t.Free();
}

}  // namespace
}  // namespace vask::engine
