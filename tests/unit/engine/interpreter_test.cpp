/*
 * Runs small hand-written byte scripts through RunScript and checks the result, where the pc stops
 * and how often the tail hook ran. The fixture fills a handler table and a set of hooks that both
 * lead back to one Fake, so a test steers a run through that object or by replacing a table entry,
 * then reads the counters. The caller's pc is updated by each Run, so a second Run with the same
 * pc goes on where the first stopped. The scripts end in '?', the final mark.
 */
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include "vask/format/instruction_table.h"

#include <vector>

namespace vask::engine {
namespace {

// The fake engine around RunScript: counters for what it called.
struct Fake {
  // The hooks hold the addresses of this field and of io, so a handler can change them while
  // RunScript is at work.
  std::uint32_t cancel = 0;
  std::uint8_t io = 0;
  int tails = 0;
  int handled = 0;
  // What CountingHandler returns next; a test sets it to try how the interpreter treats each
  // result.
  StepResult handlerResult = StepResult::Continue;
  std::vector<WalkFault> faults;
  const std::uint8_t* faultAt = nullptr;
};
// Handlers receive just a Step and the hook lambdas capture nothing, so they reach the current
// fixture through this pointer. SetUp must set it before a script runs.
Fake* g_fake = nullptr;

StepResult CountingHandler(Step&) {
  ++g_fake->handled;
  return g_fake->handlerResult;
}
StepResult CancellingHandler(Step&) {
  g_fake->cancel = 1;
  return StepResult::Continue;
}
// Stand-ins with the results of the engine's own Inert, Exit Installation and Skip.
StepResult InertHandler(Step&) { return StepResult::Continue; }
StepResult ExitHandler(Step&) { return StepResult::Ended; }
// Moves the pc itself, past the whole run of Skips, and returns Moved so that the interpreter does
// not advance it again.
StepResult SkipHandler(Step& step) {
  step.pc = PassSkipRun(step.script, step.pc);
  return StepResult::Moved;
}

// Every case runs with the views of the instructions kept between calls and without.
class InterpreterTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    g_fake = &fake;
    // Opcodes left null here, such as 1, 14, 19 and 31, have no handler in these tests.
    for (auto& h : handlers) h = nullptr;
    for (int op : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 20, 21, 22, 23, 25, 26, 28, 29, 30})
      handlers[op] = CountingHandler;
    handlers[2] = InertHandler;
    handlers[24] = ExitHandler;
    handlers[27] = SkipHandler;
    hooks.cancelRequested = &fake.cancel;
    hooks.ioError = &fake.io;
    hooks.handlers = handlers;
    hooks.tail = [] { ++g_fake->tails; };
    // With a null pointer the interpreter has nowhere to keep views between calls.
    hooks.decoded = GetParam() ? &decoded : nullptr;
    hooks.reportMalformed = [](const std::uint8_t* at, WalkFault f) {
      g_fake->faults.push_back(f);
      g_fake->faultAt = at;
    };
  }
  // Builds a fresh view for each call, so the bytes may be edited between two runs. The pc is
  // passed by reference and must point into the image.
  StepResult Run(std::vector<std::uint8_t>& image, std::uint8_t*& pc, int languages = 1) {
    view = ScriptView{image.data(), image.size(), languages, 0};
    return RunScript(view, pc, hooks);
  }
  Fake fake;
  DecodedInstructions decoded;
  InstructionHandler handlers[32];
  InterpreterHooks hooks;
  ScriptView view;
};

// Exit leaves the pc on its own opcode and runs no tail.
TEST_P(InterpreterTest, ExitEndsWithoutScreenUpdate) {
  std::vector<std::uint8_t> image = {24, '?'};
  std::uint8_t* pc = image.data();
  EXPECT_EQ(Run(image, pc), StepResult::Ended);
  EXPECT_EQ(pc, image.data());
  EXPECT_EQ(fake.tails, 0);
}

// Each of the three instructions gets its tail, which makes 3. The seven bytes of Inert and the
// two Else take the pc to 9, on the mark itself.
TEST_P(InterpreterTest, ScriptWithoutExitEndsAtTheFinalMark) {
  std::vector<std::uint8_t> image = {2, 0, 0, 0, 0, 0, 0, 13, 13, '?'};  // Inert (1 + 4 strings), Else, Else
  std::uint8_t* pc = image.data();
  EXPECT_EQ(Run(image, pc), StepResult::Ended);
  EXPECT_EQ(pc, image.data() + 9);
  EXPECT_EQ(fake.tails, 3);
  EXPECT_EQ(fake.handled, 2);  // the two Else; Inert has its own handler
}

TEST_P(InterpreterTest, SkipRunIsOneCallWithoutTail) {
  std::vector<std::uint8_t> image = {27, 27, 27, 27, 27, 24, '?'};
  std::uint8_t* pc = image.data();
  // The five Skips give one Moved, which ends the call with Continue; Exit at offset 5 waits for
  // the next Run.
  EXPECT_EQ(Run(image, pc), StepResult::Continue);
  EXPECT_EQ(pc, image.data() + 5);
  EXPECT_EQ(fake.tails, 0);
  EXPECT_EQ(Run(image, pc), StepResult::Ended);
}

TEST_P(InterpreterTest, MalformedScriptsAreAbandonedOnTheBadByte) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
    std::size_t badAt;
    WalkFault fault;
  };
  const Case cases[] = {
      {"0x90", {13, 0x90, '?'}, 1, WalkFault::UndefinedOpcode},
      {"an undefined row", {vask::format::LowestUndefinedOpcode(), '?'}, 0, WalkFault::UndefinedOpcode},
      {"opcode 40", {40, '?'}, 0, WalkFault::UndefinedOpcode},
      {"string runs into the end", {13, 17, 'a', '?'}, 1, WalkFault::Truncated},
      {"fixed part runs past the end", {0, 0, 0, '?'}, 0, WalkFault::Truncated},
  };
  // Copied by value because Run needs an image it may write to, and the cases are const.
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    fake.faults.clear();
    std::uint8_t* pc = c.image.data();
    EXPECT_EQ(Run(c.image, pc), StepResult::Abandoned);
    // The pc stays at the start of the refused instruction, not where reading failed: in {13, 17,
    // 'a', '?'} the string has no end, yet the pc is 1, on opcode 17.
    EXPECT_EQ(pc, c.image.data() + c.badAt);
    ASSERT_EQ(fake.faults.size(), 1u);
    EXPECT_EQ(fake.faults[0], c.fault);
    EXPECT_EQ(fake.faultAt, pc);
  }
}

TEST_P(InterpreterTest, HandlerResults) {
  std::vector<std::uint8_t> image = {13, 13, '?'};
  std::uint8_t* pc = image.data();
  fake.handlerResult = StepResult::Abandoned;
  EXPECT_EQ(Run(image, pc), StepResult::Abandoned);
  EXPECT_EQ(fake.tails, 0);
  fake.handlerResult = StepResult::Moved;  // the handler moved the pc: one return, no tail
  EXPECT_EQ(Run(image, pc), StepResult::Continue);
  EXPECT_EQ(fake.tails, 0);
  EXPECT_EQ(pc, image.data());
  handlers[13] = nullptr;  // a defined opcode without a handler is not run as a no-op
  EXPECT_EQ(Run(image, pc), StepResult::Abandoned);
  // The one fault is from the missing handler; the handler that returned Abandoned earlier added
  // none.
  EXPECT_EQ(fake.faults.size(), 1u);
}

TEST_P(InterpreterTest, CancelAndErrorEndTheCall) {
  std::vector<std::uint8_t> image = {13, 13, 13, '?'};
  std::uint8_t* pc = image.data();
  handlers[13] = CancellingHandler;  // set during the instruction: its tail still runs
  EXPECT_EQ(Run(image, pc), StepResult::Abandoned);
  EXPECT_EQ(fake.tails, 1);
  EXPECT_EQ(pc, image.data() + 1);
  EXPECT_EQ(Run(image, pc), StepResult::Abandoned);  // seen before any instruction
  EXPECT_EQ(fake.tails, 1);
  fake.cancel = 0;
  fake.io = 2;
  // The pc is still on an Else, but the error stops the call before its handler could run.
  EXPECT_EQ(Run(image, pc), StepResult::Abandoned);
  EXPECT_EQ(fake.tails, 1);
}

// Guards the kept views: a view made in an earlier run must not hide a byte changed since. The
// first run handles two Else; after the edit just the one at offset 0 is handled, which makes 3.
TEST_P(InterpreterTest, InstructionsRunAgainAreTakenAsTheyStandNow) {
  std::vector<std::uint8_t> image = {13, 13, 24, '?'};
  std::uint8_t* pc = image.data();
  EXPECT_EQ(Run(image, pc), StepResult::Ended);
  EXPECT_EQ(fake.handled, 2);
  image[1] = 24;  // the second Else is an Exit now
  pc = image.data();
  EXPECT_EQ(Run(image, pc), StepResult::Ended);
  EXPECT_EQ(fake.handled, 3);
  EXPECT_EQ(pc, image.data() + 1);
  image[0] = '?';  // and the script ends where it began
  pc = image.data();
  EXPECT_EQ(Run(image, pc), StepResult::Ended);
  EXPECT_EQ(fake.handled, 3);
  EXPECT_EQ(pc, image.data());
}

INSTANTIATE_TEST_SUITE_P(Views, InterpreterTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Kept" : "Decoded"; });

}  // namespace
}  // namespace vask::engine
