// The values of radio groups, check groups and lists: letters, disabled marks, joined texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/control_values.h"

namespace vask::engine {
namespace {

TEST(ControlValues, ItemsAreLinesEndedByCarriageReturns) {
  using Items = std::vector<std::string>;
  EXPECT_EQ(SplitItems("Alpha\r\nBeta\r\n"), (Items{"Alpha", "Beta"}));
  // The text "tail" has no carriage return after it, so it is dropped rather than returned as a
  // last item.
  EXPECT_EQ(SplitItems("Alpha\r\r\n\nBeta\rtail"), (Items{"Alpha", "Beta"}));  // a run is one separator
  EXPECT_EQ(SplitItems("\r\nA\r"), (Items{"A"}));
  EXPECT_EQ(SplitItems("no end"), Items{});
  // An item is cut to 255 characters, so 45 of the 300 are lost and no second item is made of
  // them.
  EXPECT_EQ(SplitItems(std::string(300, 'x') + "\r"), (Items{std::string(255, 'x')}));
}

TEST(ControlValues, LettersStopAtTwentySixItems) {
  EXPECT_EQ(ItemLetter(0), 'A');
  EXPECT_EQ(ItemLetter(25), 'Z');
  EXPECT_EQ(ItemLetter(26), 0);  // never 'a' + 6, a disabled mark
  EXPECT_EQ(ItemLetter(-1), 0);
  // In a value, a capital selects the item of that letter and a small letter disables it: "bC"
  // disables item 1 and selects item 2.
  EXPECT_TRUE(ValueSelects("bC", 2));
  EXPECT_FALSE(ValueSelects("bC", 1));
  EXPECT_TRUE(ValueDisables("bC", 1));
  EXPECT_FALSE(ValueDisables("", 30));
}

TEST(ControlValues, GroupsWriteLettersAfterKeptMarks) {
  struct Case {
    const char* name;
    const char* old;
    // With this set, the small letters of the old value are carried over in front of the new
    // choice; its capitals are dropped.
    bool keep;
    int radio;                 // -1: none checked
    std::vector<int> checked;  // for the check group
    const char* radioValue;
    const char* checkValue;
  } cases[] = {
      {"marks kept before the choice", "bC", true, 0, {1, 2}, "bA", "bBC"},
      {"marks dropped without the flag", "bC", false, 0, {1, 2}, "A", "BC"},
      {"no radio checked keeps the value", "bC", false, -1, {}, "bC", ""},
      {"no radio checked with kept marks", "xbC", true, -1, {}, "xb", "xb"},
      {"past 26 items nothing is written", "", false, 30, {0, 26, 27}, "", "A"},
  };
  // The two groups differ when nothing is checked and marks are not kept: the radio group returns
  // the old "bC" whole, the check group returns an empty value.
  for (const Case& c : cases) {
    EXPECT_EQ(RadioGroupValue(c.old, c.keep, c.radio), c.radioValue) << c.name;
    EXPECT_EQ(CheckGroupValue(c.old, c.keep, c.checked), c.checkValue) << c.name;
  }
}

TEST(ControlValues, GroupValuesStayWithinAVariable) {
  // The marks alone fill the 255 characters, so a chosen letter finds no room and the value comes
  // back unchanged.
  const std::string marks(255, 'q');
  EXPECT_EQ(CheckGroupValue(marks, true, {0, 1}), marks);
  EXPECT_EQ(RadioGroupValue(marks, true, 3), marks);
}

TEST(ControlValues, ListValues) {
  EXPECT_EQ(ListLettersValue({0, 2}), "AC");
  EXPECT_EQ(ListTextsValue({"Alpha", "Gamma"}), "Alpha Gamma");
  EXPECT_EQ(ListTextsValue({}), "");
  // Joined, the texts need 200 + 1 + 200 = 401 characters; the cut at 255 leaves the first text,
  // the space and 54 letters of the second.
  const std::string joined = ListTextsValue({std::string(200, 'a'), std::string(200, 'b')});
  EXPECT_EQ(joined.size(), 255u);
  EXPECT_EQ(joined.substr(199, 3), "a b");
}

}  // namespace
}  // namespace vask::engine
