/*
 * Runs the message box flow against scripted answers, so no window is needed. Each case supplies
 * one list of answers for the caller's box and one for the exit question, then checks the returned
 * result, whether the user left, and how often each box was shown.
 */
#include "ui/message_box_flow.h"

#include <gtest/gtest.h>

#include <vector>

namespace vask::engine {
namespace {

// Plays back scripted answers of the caller's box and of the exit question.
struct Scripted {
  std::vector<int> caller, exitQuestion;
  std::size_t callerShown = 0, exitShown = 0;
  MessageBoxAnswer Run(std::uint8_t style, bool canAskExit = true) {
    // at() throws once the script has run out, so a flow that shows a box too often fails the
    // test. For "cancel, stay, box again" the answers go 2, then 3 from the exit question, then 1
    // from the second showing.
    return RunMessageBoxFlow(
        style, canAskExit, [&] { return caller.at(callerShown++); }, [&] { return exitQuestion.at(exitShown++); });
  }
};

TEST(MessageBoxFlow, Cases) {
  const struct {
    const char* what;
    std::uint8_t style;
    bool canAskExit;
    std::vector<int> caller, exitQuestion;
    int result;
    bool userLeft;
    std::size_t callerShown, exitShown;
  } cases[] = {
      {"first button", 2, true, {1}, {}, 1, false, 1, 0},
      {"second button", 3, true, {3}, {}, 3, false, 1, 0},
      {"cancel, then leave", 2, true, {2}, {1}, 2, true, 1, 1},
      {"cancel, stay, box again", 2, true, {2, 1}, {3}, 1, false, 2, 1},
      {"escape on the exit question also stays", 1, true, {2, 3}, {2}, 3, false, 2, 1},
      {"0x80 answers cancel at once", 128, true, {2}, {}, 2, false, 1, 0},
      {"0x40 answers cancel at once", 65, true, {2}, {}, 2, false, 1, 0},
      {"no messages yet: cancel at once", 2, false, {2}, {}, 2, false, 1, 0},
      {"box cannot be shown", 2, true, {-1}, {}, 2, false, 1, 0},
      {"exit question cannot be shown", 2, true, {2}, {0}, 2, false, 1, 1},
  };
  for (const auto& c : cases) {
    // The braces set only the two lists; both counters start at 0 for each case.
    Scripted s{c.caller, c.exitQuestion};
    const MessageBoxAnswer a = s.Run(c.style, c.canAskExit);
    EXPECT_EQ(a.result, c.result) << c.what;
    EXPECT_EQ(a.userLeft, c.userLeft) << c.what;
    EXPECT_EQ(s.callerShown, c.callerShown) << c.what;
    EXPECT_EQ(s.exitShown, c.exitShown) << c.what;
  }
}

}  // namespace
}  // namespace vask::engine
