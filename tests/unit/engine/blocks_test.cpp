#include "stream/blocks.h"

#include <gtest/gtest.h>

#include "vask/format/instruction_table.h"

#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "vask/format/blocks.h"

namespace vask::engine {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BlockStep and outside the unnamed one below. The flags are cast to int because a uint8_t would
// print as a character.
void PrintTo(const BlockStep& s, std::ostream* os) {
  *os << "{flags 0x" << std::hex << int(s.flags) << std::dec << (s.enterLoop ? ", enter loop" : "")
      << (s.skip ? ", skip" : "") << (s.abandon ? ", abandon" : "") << "}";
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// Instructions of a one-language image.
Bytes If(std::uint8_t flags = 0) { return {12, flags, 'v', 0, 'o', 0}; }
// A While is the If instruction with bit 0x10 set: While(0x20) has the flag byte 0x30.
Bytes While(std::uint8_t flags = 0) { return If(static_cast<std::uint8_t>(0x10 | flags)); }
const Bytes kElse = {13};
// The byte after opcode 8 tells the two ends apart: 0 closes an If, 1 closes a loop.
const Bytes kEnd = {8, 0};
const Bytes kEndLoop = {8, 1};
const Bytes kBody = {11, 1, 'f', 0};  // Delete File: an ordinary instruction
const Bytes kSkip = {27};
Bytes Message(std::uint8_t style) { return {3, style, 't', 0, 'x', 0}; }
// The low two bits of flags choose the form, 0 to 3; forms 2 and 3 open blocks.
Bytes Call(std::uint8_t flags) { return {9, flags, 'l', 0, 'f', 0, 'p', 0}; }

// Lets tests name instructions by index. Script{If(), kBody, kEnd} has starts 0, 6, 10 and 12,
// where 12 is the closing '?'.
struct Script {
  Bytes image;
  std::vector<std::size_t> starts;  // offset of each instruction; the last entry is the final '?'
  explicit Script(std::initializer_list<Bytes> instructions) {
    for (const auto& i : instructions) {
      starts.push_back(image.size());
      image.insert(image.end(), i.begin(), i.end());
    }
    starts.push_back(image.size());
    image.push_back('?');
  }
  // Points into image without copying it, so flag changes made through the view show up in the
  // script, and a view taken before image grows must not be used afterwards.
  ScriptView view() { return ScriptView{image.data(), image.size(), 1, 0}; }
  std::uint8_t* at(std::size_t index) { return image.data() + starts[index]; }
  // Gives ~0 for an address inside an instruction, so a skip that stops off a boundary can't match
  // an expected index.
  std::size_t indexOf(const std::uint8_t* pc) const {
    for (std::size_t i = 0; i < starts.size(); ++i)
      if (starts[i] == static_cast<std::size_t>(pc - image.data())) return i;
    return ~std::size_t{0};
  }
};

TEST(LoopStack, HoldsThirtyTwoEntriesAndRefusesMore) {
  LoopStack s;
  std::uint32_t position = 7;
  EXPECT_FALSE(s.Pop(position));
  // A failed Pop leaves the caller's variable untouched.
  EXPECT_EQ(position, 7u);
  for (std::uint32_t i = 0; i < kLoopStackEntries; ++i) ASSERT_TRUE(s.Push(100 + i));
  // The refused entry must not disturb the full stack; the loop below still finds the original
  // values.
  EXPECT_FALSE(s.Push(999));
  EXPECT_EQ(s.depth(), kLoopStackEntries);
  // Counts from the last index down to 0, because entries come back in reverse order of pushing.
  for (std::uint32_t i = kLoopStackEntries; i-- > 0;) {
    ASSERT_TRUE(s.Pop(position));
    EXPECT_EQ(position, 100 + i);
  }
  EXPECT_FALSE(s.Pop(position));
  EXPECT_EQ(s.depth(), 0);
}

TEST(SkipBlock, StopsOnTheInstructionThatClosesTheSkip) {
  struct Case {
    const char* what;
    Script script;
    std::size_t from;
    SkipEnd end;
    std::size_t stop;  // index of the instruction the skip stops on
    WalkFault fault;
  };
  Case cases[] = {
      {"If to its End", Script{If(), kBody, kEnd, kBody}, 0, SkipEnd::Closed, 2, WalkFault::None},
      {"If to its own Else", Script{If(), kBody, kElse, kBody, kEnd}, 0, SkipEnd::Closed, 2, WalkFault::None},
      {"Else to its End", Script{If(), kElse, kBody, kEnd, kBody}, 1, SkipEnd::Closed, 3, WalkFault::None},
      {"a nested If..Else..End is passed whole",
       Script{If(), If(), kBody, kElse, kBody, kEnd, kEnd, kBody}, 0, SkipEnd::Closed, 6, WalkFault::None},
      {"the outer Else after a nested block", Script{If(), If(), kEnd, kElse, kBody, kEnd}, 0, SkipEnd::Closed, 3,
       WalkFault::None},
      {"a two-answer message opens a block", Script{If(), Message(0x01), kElse, kEnd, kEnd}, 0, SkipEnd::Closed, 4,
       WalkFault::None},
      {"a one-answer message opens none", Script{If(), Message(0x10), kEnd, kBody}, 0, SkipEnd::Closed, 2,
       WalkFault::None},
      {"Call Function of the If and While forms open blocks",
       Script{If(), Call(2), kEnd, Call(3), kEndLoop, Call(0), Call(1), kEnd}, 0, SkipEnd::Closed, 7, WalkFault::None},
      {"a While and its loop end", Script{While(), If(), kEnd, kEndLoop, kBody}, 0, SkipEnd::Closed, 3,
       WalkFault::None},
      {"an Exit inside is stepped over", Script{If(), Bytes{24}, kEnd}, 0, SkipEnd::Closed, 2, WalkFault::None},
      {"runs of Skip bytes", Script{If(), kSkip, kSkip, kEnd}, 0, SkipEnd::Closed, 3, WalkFault::None},
      {"a block still open at the end", Script{If(), kBody, If()}, 0, SkipEnd::EndOfScript, 3, WalkFault::None},
      {"an undefined opcode", Script{If(), kBody, Bytes{vask::format::LowestUndefinedOpcode(), 0}}, 0, SkipEnd::Malformed, 2, WalkFault::UndefinedOpcode},
      {"a string without its NUL", Script{If(), Bytes{11, 1, 'f'}}, 0, SkipEnd::Malformed, 1, WalkFault::Truncated},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint8_t* pc = c.script.at(c.from);
    const SkipResult r = SkipBlock(c.script.view(), pc);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(c.script.indexOf(pc), c.stop);
  }
  Script outside{If()};
  std::uint8_t* pc = outside.image.data() + outside.image.size();
  EXPECT_EQ(SkipBlock(outside.view(), pc).end, SkipEnd::Malformed);
}

TEST(BlockDecisions, IfWhileOnItsFlagByte) {
  struct Case {
    const char* what;
    std::uint8_t flags;
    bool condition;
    // Whether the condition has to be evaluated at all before the step is taken.
    bool tests;
    BlockStep step;
  };
  // Bit 0x20 asks for an untested first pass. Taking it turns 0x30 into 0x50, with 0x20 cleared
  // and 0x40 set as the mark, and leaving the loop turns 0x50 back into 0x30. The other bits stay:
  // 0x3C becomes 0x5C.
  const Case cases[] = {
      {"If true enters", 0x04, true, true, {0x04, false, false}},
      {"If false skips", 0x04, false, true, {0x04, false, true}},
      {"While true enters its loop", 0x10, true, true, {0x10, true, false}},
      {"While false skips and pushes nothing", 0x10, false, true, {0x10, false, true}},
      {"first pass runs untested and marks it", 0x30, false, false, {0x50, true, false}},
      {"marked loop, true: goes on", 0x50, true, true, {0x50, true, false}},
      {"marked loop, false: gives the first-pass bit back", 0x50, false, true, {0x30, false, true}},
      {"the condition type is left alone", 0x3C, false, false, {0x5C, true, false}},
      {"an If ignores the first-pass bit", 0x20, false, true, {0x20, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IfWhileTests(c.flags), c.tests);
    EXPECT_EQ(IfWhileStep(c.flags, c.condition), c.step);
  }
}

TEST(BlockDecisions, CallFunctionOnItsFlagByte) {
  struct Case {
    const char* what;
    std::uint8_t flags;
    std::uint32_t result;
    // Whether the function is called before the step is decided; the result counts only if it is.
    bool calls;
    BlockStep step;
  };
  // Here the first-pass bit is 0x10 and the mark 0x20, so form 3 goes from 0x13 to 0x23 and back.
  // Form 2 has no loop, so 0x12 keeps its bits. Fields left out of a BlockStep are false.
  const Case cases[] = {
      {"form 0 ignores a zero result", 0x08, 0, true, {0x08}},
      {"form 0 ignores a nonzero result", 0x00, 7, true, {0x00}},
      {"form 1 goes on after zero", 0x01, 0, true, {0x01}},
      {"form 1 abandons after nonzero", 0x01, 7, true, {0x01, false, false, true}},
      {"form 2 enters on nonzero", 0x02, 1, true, {0x02}},
      {"form 2 skips on zero", 0x02, 0, true, {0x02, false, true}},
      {"form 3 loops on nonzero", 0x03, 1, true, {0x03, true}},
      {"form 3 skips on zero", 0x03, 0, true, {0x03, false, true}},
      {"form 3 first pass enters uncalled and marks it", 0x13, 0, false, {0x23, true}},
      {"form 3 marked, nonzero: goes on", 0x23, 1, true, {0x23, true}},
      {"form 3 marked, zero: gives the first-pass bit back", 0x23, 0, true, {0x13, false, true}},
      {"form 2 ignores the loop bits", 0x12, 0, true, {0x12, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CallFunctionCalls(c.flags), c.calls);
    EXPECT_EQ(CallFunctionStep(c.flags, c.result), c.step);
  }
  EXPECT_TRUE(CallFunctionClosesProgress(0x04));
  // 0x3B has all of the low six bits set except 0x04, so no other bit among them may give true.
  EXPECT_FALSE(CallFunctionClosesProgress(0x3B));
}

// A small interpreter of If/While, Else and End Block over the functions above, the way the
// engine's handlers use them: each ordinary instruction counts one body pass.
enum class Outcome { Ended, Malformed };
// bodies counts the kBody instructions that ran, or is -1 when the step limit was reached.
struct Trace {
  Outcome outcome;
  int bodies;
};
// Runs s from its start until the '?' or an error. The caller owns the stack, so it can put
// entries on it beforehand and look at it afterwards; flag changes stay in s.
Trace RunBlocks(Script& s, LoopStack& stack, const std::function<bool()>& condition) {
  const ScriptView v = s.view();
  std::uint8_t* pc = v.image;
  int bodies = 0;
  // The limit ends a loop that would never finish, so a broken flag or stack rule fails the test
  // and does not hang it.
  for (int steps = 0; steps < 10000; ++steps) {
    const std::uint8_t op = *pc;
    bool skip = false;
    if (op == '?') return {Outcome::Ended, bodies};
    if (op == 12) {
      // The && keeps condition from being called on an untested first pass, which therefore uses
      // up no answer.
      const BlockStep step = IfWhileStep(pc[1], IfWhileTests(pc[1]) && condition());
      // Written back into the image, because the next pass over this While must see the mark.
      pc[1] = step.flags;
      // Pushes the offset of the While itself, so each loop end returns to the test and every pass
      // pushes its entry anew.
      if (step.enterLoop && !stack.Push(static_cast<std::uint32_t>(pc - v.image))) return {Outcome::Malformed, bodies};
      skip = step.skip;
    } else if (op == 13) {
      // An Else is reached by running only after the true part of its If, so its own part is
      // skipped.
      skip = true;
    } else if (vask::format::EndsLoop(pc, 2)) {
      std::uint32_t head;
      if (!stack.Pop(head)) return {Outcome::Malformed, bodies};
      pc = v.image + head;
      // Goes straight to the While; falling through would step over it.
      continue;
    } else if (op == 11) {
      ++bodies;
    }
    if (skip) {
      const SkipResult r = SkipBlock(v, pc);
      if (r.end == SkipEnd::EndOfScript) return {Outcome::Ended, bodies};
      if (r.end == SkipEnd::Malformed) return {Outcome::Malformed, bodies};
    }
    // After a skip, pc is on the closing instruction, and this steps past it without running it. A
    // false If thus enters its Else part, and a false While leaves its loop without popping an
    // entry it never pushed.
    pc = NextInstruction(v, pc);
  }
  return {Outcome::Malformed, -1};
}

// Gives the listed answers in order and false from then on, so a loop that asks too often ends.
// The position lives in the returned function, so each call to Answers starts afresh.
std::function<bool()> Answers(std::vector<bool> answers) {
  return [answers, i = std::size_t{0}]() mutable { return i < answers.size() && answers[i++]; };
}

TEST(BlockRuns, LoopsWithAndWithoutTheFirstPassBit) {
  struct Case {
    const char* what;
    std::uint8_t whileFlags;
    std::vector<bool> answers;
    int bodies;
  };
  // In the last row the first pass runs untested, two true answers give two more and false ends
  // the loop: 3 bodies.
  const Case cases[] = {
      {"false at once", 0x00, {}, 0},
      {"twice true", 0x00, {true, true, false}, 2},
      {"first pass with a false test", 0x20, {}, 1},
      {"first pass then twice true", 0x20, {true, true, false}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Script s{kBody, While(c.whileFlags), kBody, kEndLoop, kBody};
    LoopStack stack;
    ASSERT_TRUE(stack.Push(4242));  // an outer loop: left as it was
    for (int entry = 0; entry < 2; ++entry) {  // entered again from above, the loop behaves the same
      const Trace t = RunBlocks(s, stack, Answers(c.answers));
      EXPECT_EQ(t.outcome, Outcome::Ended);
      // The 2 are the kBody before the loop and the one after it.
      EXPECT_EQ(t.bodies, c.bodies + 2);
      // The flag byte must be back to its first value, or the second entry would miss its untested
      // first pass.
      EXPECT_EQ(s.at(1)[1], 0x10 | c.whileFlags);
      EXPECT_EQ(stack.depth(), 1);
    }
  }
}

TEST(BlockRuns, NestedIfFalseAtTheOuterLevelGoesOnAfterTheOuterEnd) {
  Script s{If(), If(), kBody, kElse, kBody, kEnd, kEnd, kBody};
  LoopStack stack;
  // The only answer goes to the outer If, which skips to the End at index 6; just the last kBody
  // runs.
  EXPECT_EQ(RunBlocks(s, stack, Answers({false})).bodies, 1);
  Script withElse{If(), If(), kBody, kElse, kBody, kEnd, kElse, kBody, kBody, kEnd, kBody};
  // The skip now stops on the outer Else at index 6, so the two bodies after it and the last one
  // run.
  EXPECT_EQ(RunBlocks(withElse, stack, Answers({false})).bodies, 3);
}

TEST(BlockRuns, MalformedLoopNesting) {
  LoopStack stack;
  Script loopEndAlone{kBody, kEndLoop, kBody};
  EXPECT_EQ(RunBlocks(loopEndAlone, stack, Answers({})).outcome, Outcome::Malformed);
  EXPECT_EQ(stack.depth(), 0);

  Script deep{kBody};
  // One While more than the stack holds, all nested and none closed.
  for (int i = 0; i < kLoopStackEntries + 1; ++i) {
    const Bytes w = While();
    // Inserts before the last byte so that the '?' stays at the end.
    deep.image.insert(deep.image.end() - 1, w.begin(), w.end());
  }
  deep.image.insert(deep.image.end() - 1, kBody.begin(), kBody.end());
  // The stored offsets no longer fit the grown image; RunBlocks does not use them.
  deep.starts.clear();
  const Trace t = RunBlocks(deep, stack, [] { return true; });
  EXPECT_EQ(t.outcome, Outcome::Malformed);
  // Every While that fitted is still on the stack, since the run stops at the refused Push without
  // unwinding.
  EXPECT_EQ(stack.depth(), kLoopStackEntries);
}

}  // namespace
}  // namespace vask::engine
