/*
 * Checks how a wizard picks its next page from a list held as text. Entries are separated by 0x7F,
 * and one with a condition carries a variable, a value and an operator code after TABs. StepWizard
 * looks up the current page, walks from it in either direction past entries whose condition holds,
 * and answers with a page to show, with Stay or with End. Variables and text comparison come in
 * through the seams, so these tests need no variable table.
 */
#include "sysconfig/wizard_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vask::engine {
namespace {

// Entries as f31 receives them: 0x7F between entries, TABs inside a conditional one.
const std::string kList = "Welcome\x7FOptions\x7F" "Finish";
// Options is skipped while COMPONENTS equals "A" (type 0).
const std::string kSkipping = "Welcome\x7FOptions\tCOMPONENTS\tA\t0\x7F" "Finish";

// Running off the end going forwards gives End, while running off the front going backwards gives
// Stay. Only Show names a page; the other two leave it empty.
TEST(StepWizard, WalksTheListBothWays) {
  struct Case {
    const char* what;
    std::string list;
    const char* current;
    bool backwards;
    const char* components;  // the condition variable's value
    WizardMove move;
    const char* page;
  };
  // Where the condition is X with an empty value and code 0, the variable is unset and reads as
  // empty, so the two are equal and the page is skipped. Literals are split after \x7F where a
  // letter from A to F follows, since the escape would otherwise take that letter as another hex
  // digit.
  const Case cases[] = {
      {"an empty current page starts at the first", kList, "", false, "", WizardMove::Show, "Welcome"},
      {"backwards before the first page starts there too", kList, "", true, "", WizardMove::Show, "Welcome"},
      {"forwards", kList, "Welcome", false, "", WizardMove::Show, "Options"},
      {"backwards", kList, "Options", true, "", WizardMove::Show, "Welcome"},
      {"back on the first page stays", kList, "Welcome", true, "", WizardMove::Stay, ""},
      {"next on the last page ends", kList, "Finish", false, "", WizardMove::End, ""},
      {"names compare without case", kList, "oPTIONS", false, "", WizardMove::Show, "Finish"},
      {"a page the list does not hold ends", kList, "Elsewhere", false, "", WizardMove::End, ""},
      {"a skipped page is passed forwards", kSkipping, "Welcome", false, "A", WizardMove::Show, "Finish"},
      {"and backwards", kSkipping, "Finish", true, "A", WizardMove::Show, "Welcome"},
      {"a condition that does not hold shows the page", kSkipping, "Welcome", false, "B", WizardMove::Show, "Options"},
      // The page shown last whose own choice now skips it is still found: the walk goes on from it.
      {"a page that skips itself goes forwards", kSkipping, "Options", false, "A", WizardMove::Show, "Finish"},
      {"and backwards", kSkipping, "Options", true, "A", WizardMove::Show, "Welcome"},
      {"a skipped first page is passed at the start", "Intro\tX\t\t0\x7FMain", "", false, "", WizardMove::Show, "Main"},
      {"every page skipped ends at once", "A\tX\t\t0\x7F" "B\tX\t\t0", "", false, "", WizardMove::End, ""},
      {"back past skipped pages only stays", "A\tX\t\t0\x7F" "B", "B", true, "", WizardMove::Stay, ""},
      {"an unknown operator code never skips", "A\x7F" "B\tX\t\t15\x7F" "C", "A", false, "", WizardMove::Show, "B"},
      {"fewer than three TABs is a name without a condition", "A\x7F" "B\tX\t\x7F" "C", "A", false, "", WizardMove::Show, "B"},
      {"empty entries are no pages", "\x7F\x7F" "A\x7F\x7F", "", false, "", WizardMove::Show, "A"},
      {"a list of empty entries ends", "\x7F", "", false, "", WizardMove::End, ""},
      {"an empty list ends", "", "", false, "", WizardMove::End, ""},
  };
  for (const Case& c : cases) {
    // Each variable except COMPONENTS reads as empty. The lambda refers to the current case, so
    // the seams must not outlive this round of the loop.
    const WizardSeams seams{[&](std::string_view name) {
                              return name == "COMPONENTS" ? std::string(c.components) : std::string();
                            },
                            ByteTextCompare()};
    const WizardStep step = StepWizard(c.list, c.current, c.backwards, seams);
    EXPECT_EQ(step.move, c.move) << c.what;
    EXPECT_EQ(step.page, c.page) << c.what;
  }
}

TEST(WizardEntries, SplitsNamesAndConditions) {
  const auto entries = WizardEntries("One\x7FTwo\tTYPE\tB\t4\x7FThree\tx");
  // Fatal on a wrong size, because the lines below index the entries.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "One");
  EXPECT_FALSE(entries[0].conditional);
  EXPECT_EQ(entries[1].name, "Two");
  EXPECT_TRUE(entries[1].conditional);
  EXPECT_EQ(entries[1].variable, "TYPE");
  EXPECT_EQ(entries[1].value, "B");
  EXPECT_EQ(entries[1].op, 4);
  // One TAB is too few for a condition, yet the name still ends there: it is "Three", without the
  // "x".
  EXPECT_EQ(entries[2].name, "Three");
  EXPECT_FALSE(entries[2].conditional);
}

}  // namespace
}  // namespace vask::engine
