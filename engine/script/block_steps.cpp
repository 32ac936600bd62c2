/*
 * Applies block decisions to the running script. CarryOut writes the decided flags into the
 * instruction, then may push a loop head or skip the block by moving step.pc. ReturnToLoopHead
 * later pops that head, so the two share the engine's loop stack and agree on storing heads as
 * offsets from the image start.
 */
#include "script/block_steps.h"

#include "core/engine.h"
#include "core/errors.h"
#include "script/engine_script.h"

namespace vask::engine {
namespace {

unsigned long OffsetOf(const Step& step) { return static_cast<unsigned long>(step.pc - step.script.image); }

}  // namespace

StepResult SkipBlockFrom(Step& step) {
  const SkipResult r = SkipBlock(step.script, step.pc);
  switch (r.end) {
    case SkipEnd::Closed: return StepResult::Continue;
    case SkipEnd::EndOfScript: return StepResult::Ended;
    case SkipEnd::Malformed: break;
  }
  ReportMalformedScript(step.pc, r.fault);
  return StepResult::Abandoned;
}

StepResult CarryOut(Step& step, const vask::format::DeclaredField& flagsField, const BlockStep& decision) {
  step.insn.set(flagsField, decision.flags);
  if (decision.enterLoop && !g_engine.script.loops.Push(static_cast<std::uint32_t>(OffsetOf(step))))
    return Abandon(Problem::ReadFailed, "Damaged script: more than %d nested loops (offset %lu)", kLoopStackEntries,
                   OffsetOf(step));
  if (decision.abandon) return StepResult::Abandoned;
  if (decision.skip) return SkipBlockFrom(step);
  return StepResult::Continue;
}

StepResult ReturnToLoopHead(Step& step) {
  std::uint32_t head = 0;
  // The popped offset is checked against the image size too, so the program counter is not set
  // past the image.
  if (!g_engine.script.loops.Pop(head) || head >= step.script.size)
    return Abandon(Problem::ReadFailed, "Damaged script: the end of a loop outside any loop (offset %lu)",
                   OffsetOf(step));
  step.pc = step.script.image + head;
  // Moved makes the interpreter return without its tail or an advance, so the loop's opening
  // instruction itself runs next.
  return StepResult::Moved;
}

}  // namespace vask::engine
