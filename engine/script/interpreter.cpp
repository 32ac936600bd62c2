#include "script/interpreter.h"

#include "vask/format/opcodes.h"

namespace vask::engine {

using vask::format::Op;

int RunScript(const ScriptView& view, std::uint8_t*& pc, const InterpreterHooks& hooks) {
  if (*hooks.cancelRequested != 0) return kAbandoned;
  while (*hooks.ioError == 0) {
    if (hooks.beforeInstruction) hooks.beforeInstruction();
    if (!InImage(view, pc)) {
      hooks.reportMalformed(pc, WalkFault::OutsideImage);
      return kAbandoned;
    }
    // Signed dispatch: bytes 0x80 and up are as undefined as 32 to 62.
    const std::uint8_t op = *pc;
    if (op == static_cast<std::uint8_t>(Op::EndOfScript) || op == static_cast<std::uint8_t>(Op::ExitInstallation))
      return kEnded;
    if (op == static_cast<std::uint8_t>(Op::Skip)) {
      pc = PassSkipRun(view, pc);
      return kContinue;
    }
    // Nothing is dispatched before the whole instruction is known to lie inside the image, so
    // handlers may read their fixed fields and strings without further checks on the bounds.
    const WalkFault fault = CheckInstruction(view, pc);
    if (fault != WalkFault::None) {
      hooks.reportMalformed(pc, fault);
      return kAbandoned;
    }
    if (op != static_cast<std::uint8_t>(Op::Inert)) {
      const InstructionHandler handler = hooks.handlers ? hooks.handlers[op] : nullptr;
      if (!handler) {
        hooks.reportMalformed(pc, WalkFault::UndefinedOpcode);
        return kAbandoned;
      }
      const int r = handler();
      if (r == kPcMoved) return kContinue;
      if (r != kContinue) return r;
    }
    if (hooks.tail) hooks.tail();
    WalkFault advanceFault = WalkFault::None;
    std::uint8_t* next = NextInstruction(view, pc, &advanceFault);
    if (!next) {
      hooks.reportMalformed(pc, advanceFault);
      return kAbandoned;
    }
    pc = next;
    if (*hooks.cancelRequested != 0) return kAbandoned;
  }
  return kAbandoned;
}

}  // namespace vask::engine
