#include "script/interpreter.h"

#include <type_traits>

namespace vask::engine {

namespace {

// The loop, made once with kept views and once without, so that each pass only does what its
// kind needs (a loop comes back here on every pass).
template <bool kKept>
StepResult Run(const ScriptView& view, std::uint8_t*& pc, const InterpreterHooks& hooks) {
  if (*hooks.cancelRequested != 0) return StepResult::Abandoned;
  DecodedInstructions* const kept_views = kKept ? hooks.decoded : nullptr;
  // The running instruction's view when none are kept (no view is made each time otherwise).
  [[maybe_unused]] std::conditional_t<kKept, char, vask::format::InstructionView> decoded{};
  if constexpr (kKept) kept_views->Use(view);
  while (*hooks.ioError == 0) {
    if (hooks.beforeInstruction) hooks.beforeInstruction();
    // An instruction run before is known to lie inside the image, before its end.
    const vask::format::InstructionView* kept = nullptr;
    if constexpr (kKept) kept = kept_views->Find(pc);
    if (!kept) {
      if (!InImage(view, pc)) {
        hooks.reportMalformed(pc, WalkFault::OutsideImage);
        return StepResult::Abandoned;
      }
      if (AtEndOfScript(view, pc)) return StepResult::Ended;
      // Nothing is dispatched before the whole instruction is known to lie inside the image, so
      // handlers read their fields and strings through the view without further checks.
      WalkFault fault = WalkFault::None;
      if constexpr (kKept)
        kept = kept_views->Decode(pc, fault);
      else if ((fault = ViewInstruction(view, pc, decoded)) == WalkFault::None)
        kept = &decoded;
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
    std::uintptr_t* memo = nullptr;
    if constexpr (kKept) memo = kept_views->Memo(pc);
    Step step{insn, pc, view, memo};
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

}  // namespace

StepResult RunScript(const ScriptView& view, std::uint8_t*& pc, const InterpreterHooks& hooks) {
  return hooks.decoded ? Run<true>(view, pc, hooks) : Run<false>(view, pc, hooks);
}

}  // namespace vask::engine
