#include "script/interpreter.h"

#include <optional>

namespace vask::engine {

StepResult RunScript(const ScriptView& view, std::uint8_t*& pc, const InterpreterHooks& hooks) {
  if (*hooks.cancelRequested != 0) return StepResult::Abandoned;
  // The view of the running instruction when views are not kept; made only then, since a loop
  // comes back here on every pass.
  std::optional<vask::format::InstructionView> decoded;
  if (hooks.decoded) hooks.decoded->Use(view);
  while (*hooks.ioError == 0) {
    if (hooks.beforeInstruction) hooks.beforeInstruction();
    // An instruction run before is known to lie inside the image, before its end.
    const vask::format::InstructionView* kept = hooks.decoded ? hooks.decoded->Find(pc) : nullptr;
    if (!kept) {
      if (!InImage(view, pc)) {
        hooks.reportMalformed(pc, WalkFault::OutsideImage);
        return StepResult::Abandoned;
      }
      if (AtEndOfScript(view, pc)) return StepResult::Ended;
      // Nothing is dispatched before the whole instruction is known to lie inside the image, so
      // handlers read their fields and strings through the view without further checks.
      WalkFault fault = WalkFault::None;
      if (hooks.decoded)
        kept = hooks.decoded->Decode(pc, fault);
      else if ((fault = ViewInstruction(view, pc, decoded.emplace())) == WalkFault::None)
        kept = &*decoded;
      if (!kept) {
        hooks.reportMalformed(pc, fault);
        return StepResult::Abandoned;
      }
    }
    const vask::format::InstructionView& insn = *kept;
    const InstructionHandler handler = hooks.handlers ? hooks.handlers[insn.opcode()] : nullptr;
    if (!handler) {
      hooks.reportMalformed(pc, WalkFault::UndefinedOpcode);
      return StepResult::Abandoned;
    }
    std::uint8_t* const at = insn.bytes();
    const std::size_t length = insn.length();
    Step step{insn, pc, view, hooks.decoded ? hooks.decoded->Memo(pc) : nullptr};
    const StepResult r = handler(step);
    if (r == StepResult::Moved) return StepResult::Continue;
    if (r != StepResult::Continue) return r;
    if (hooks.tail) hooks.tail();
    // The handler may have moved the counter (a skipped block): measure the instruction it stands
    // on now; otherwise the view already knows the length.
    if (pc == at) {
      pc += length;
    } else {
      WalkFault advanceFault = WalkFault::None;
      std::uint8_t* next = NextInstruction(view, pc, &advanceFault);
      if (!next) {
        hooks.reportMalformed(pc, advanceFault);
        return StepResult::Abandoned;
      }
      pc = next;
    }
    if (*hooks.cancelRequested != 0) return StepResult::Abandoned;
  }
  return StepResult::Abandoned;
}

}  // namespace vask::engine
