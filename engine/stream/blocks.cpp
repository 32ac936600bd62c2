/*
 * Finds where a block ends and decides what a block-opening instruction does next. SkipBlock walks
 * the stream and moves the caller's counter; the two step functions only compute a BlockStep from
 * flags and a result, leaving its effects to the caller. Loops keep their state between passes in
 * two bits of their own flags.
 */
#include "stream/blocks.h"

#include "vask/format/blocks.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

namespace L = vask::format::layout;
using vask::format::Op;

SkipResult SkipBlock(const ScriptView& view, std::uint8_t*& pc) {
  // The block being skipped is already open. A nested block takes the depth from 1 to 2, its End
  // Block back to 1, and the outer End Block to 0.
  std::size_t depth = 1;
  for (;;) {
    if (!InImage(view, pc)) return {SkipEnd::Malformed, WalkFault::OutsideImage};
    if (AtEndOfScript(view, pc)) return {SkipEnd::EndOfScript};
    WalkFault fault = WalkFault::None;
    std::uint8_t* next = NextInstruction(view, pc, &fault);
    if (!next) return {SkipEnd::Malformed, fault};
    pc = next;
    const std::uint8_t op = OpcodeAt(view, pc);
    // At a greater depth an Else belongs to a nested If and does not end the skip.
    if (vask::format::ClosesBlock(op) || (op == static_cast<std::uint8_t>(Op::Else) && depth == 1)) --depth;
    const std::size_t available = static_cast<std::size_t>(view.image + view.size - pc);
    if (vask::format::OpensBlock(pc, available) != vask::format::BlockOpening::None) ++depth;
    if (depth == 0) return {SkipEnd::Closed};
  }
}

BlockStep IfWhileStep(std::uint8_t flags, bool conditionTrue) {
  const bool loop = (flags & L::if_while::kWhile) != 0;
  constexpr std::uint8_t toggle = L::if_while::kFirstPassUntested | L::if_while::kRunMarker;
  // An untested first pass flips both bits, so a set first-pass bit is cleared and a clear run
  // marker is set. The body is entered as a loop without looking at the condition.
  if (!IfWhileTests(flags)) return {static_cast<std::uint8_t>(flags ^ toggle), true};
  if (conditionTrue) return {flags, loop};
  // The test failed: a loop ends (its marker gives the first-pass bit back for the next entry from
  // above) and the block is skipped.
  if (flags & L::if_while::kRunMarker) flags ^= toggle;
  return {flags, false, true};
}

BlockStep CallFunctionStep(std::uint8_t flags, std::uint32_t result) {
  const std::uint8_t form = flags & L::call_function::kFormMask;
  constexpr std::uint8_t toggle = L::call_function::kFirstPassUncalled | L::call_function::kRunMarker;
  if (!CallFunctionCalls(flags)) return {static_cast<std::uint8_t>(flags ^ toggle), true};
  if (result != 0) {
    // In this form a nonzero result ends the run; in the others it lets the block run, and only
    // the While form pushes a loop head.
    if (form == L::call_function::kFormCallOrAbandon) return {flags, false, false, true};
    return {flags, form == L::call_function::kFormWhile};
  }
  switch (form) {
    case L::call_function::kFormIf:
      return {flags, false, true};
    case L::call_function::kFormWhile:
      if (flags & L::call_function::kRunMarker) flags ^= toggle;
      return {flags, false, true};
    default:
      return {flags};
  }
}

}  // namespace vask::engine
