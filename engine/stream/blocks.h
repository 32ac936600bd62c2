// Blocks and loops of the instruction stream: the 32-entry LoopStack of loop heads, SkipBlock over
// a block that is not to run, and the decisions of the block openers (If/While, Call Function) on
// their flag bytes, so that the handlers only carry them out. Portable: no OS calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "stream/walk.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

inline constexpr int kLoopStackEntries = 32;

// Positions (offsets into the ScriptImage) of the loop heads whose bodies are running. Empty at
// start-up and not reset when a handler starts. Push on a full stack and pop on an empty one fail
// and change nothing: the script is malformed.
class LoopStack {
 public:
  bool Push(std::uint32_t position) {
    if (depth_ >= kLoopStackEntries) return false;
    entries_[depth_++] = position;
    return true;
  }
  bool Pop(std::uint32_t& position) {
    if (depth_ == 0) return false;
    position = entries_[--depth_];
    return true;
  }
  std::uint8_t depth() const { return depth_; }
  void Clear() { depth_ = 0; }

 private:
  std::array<std::uint32_t, kLoopStackEntries> entries_{};
  std::uint8_t depth_ = 0;
};

enum class SkipEnd : std::uint8_t {
  EndOfScript,  // the '?' was reached: the run ends as if normally
  Closed,       // `pc` is on the End Block (or the Else at the block's own level) that ends the skip
  Malformed,    // an instruction could not be stepped over; `pc` is on it
};

struct SkipResult {
  SkipEnd end;
  WalkFault fault = WalkFault::None;  // why, for Malformed
};

// Walks forward from the block opener or Else at `pc` over the block, counting nesting. An Else at
// the skipped block's own level ends the skip (a false If goes on with its Else branch); one in a
// nested block does not. The caller's per-instruction tail then steps past the closing instruction.
SkipResult SkipBlock(const ScriptView& view, std::uint8_t*& pc);

// What a block opener does next, decided on its flag byte (byte 1). The handler writes `flags`
// back into the instruction, pushes its own position when `enterLoop` (a push that fails is a
// malformed script), then abandons the run or skips the block as told; otherwise it goes on into
// the body. A loop head whose test fails pushes nothing: pushing and popping at once would leave
// the stack as it was.
struct BlockStep {
  std::uint8_t flags;
  bool enterLoop = false;
  bool skip = false;
  bool abandon = false;

  bool operator==(const BlockStep&) const = default;
};

// If/While: whether the condition is evaluated (not on the first entry of a While marked to run
// its body once untested).
inline bool IfWhileTests(std::uint8_t flags) {
  constexpr std::uint8_t both = vask::format::layout::if_while::kWhile | vask::format::layout::if_while::kFirstPassUntested;
  return (flags & both) != both;
}
// If/While with the condition's result (ignored when IfWhileTests is false).
BlockStep IfWhileStep(std::uint8_t flags, bool conditionTrue);

// Call Function: whether the progress display is closed first, and whether the function is called
// (not on the first entry of a While-form loop marked to run its body once uncalled).
inline bool CallFunctionClosesProgress(std::uint8_t flags) {
  return (flags & vask::format::layout::call_function::kCloseProgress) != 0;
}
inline bool CallFunctionCalls(std::uint8_t flags) {
  namespace cf = vask::format::layout::call_function;
  return (flags & cf::kFormMask) != cf::kFormWhile || (flags & cf::kFirstPassUncalled) == 0;
}
// Call Function with the function's result (ignored when CallFunctionCalls is false).
BlockStep CallFunctionStep(std::uint8_t flags, std::uint32_t result);

}  // namespace vask::engine
