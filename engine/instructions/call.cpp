// Calling functions of extension libraries and the built-ins.
#include "instructions/call.h"

#include <cstring>

#include "script/block_steps.h"
#include "stream/blocks.h"
#include "sysconfig/function_call.h"
#include "ui/progress.h"
#include "variables/variables.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Call Function (9)
// Fields:  flags: form (call, call-or-abandon, if, while), close-progress, built-in, first-pass, run-marker
// Strings: library, function, parameters (per language)
// Does:    calls the function (an extension library's export, or with built-in one of the
//          engine's f0-f34) with a DllCallInfo block and the expanded parameter string. Form 1
//          abandons on a nonzero result; forms 2 and 3 run the block (3: again and again) while
//          the result is nonzero and skip it when it is 0. A library or function that cannot be
//          found reports message 6 and abandons. With close-progress the progress display is
//          closed first, whatever the form.
template <>
StepResult Execute<Op::CallFunction>(Step& step) {
  namespace cf = vask::format::layout::call_function;
  const auto flags = static_cast<std::uint8_t>(step.insn.get(cf::kFlags));
  if (CallFunctionClosesProgress(flags)) CloseProgress();
  std::uint32_t result = 0;
  if (CallFunctionCalls(flags)) {
    FunctionCall call;
    call.builtIn = (flags & cf::kBuiltIn) != 0;
    call.parameters = step.insn.String(cf::kParameters);
    // A built-in named without references is the same one on every pass of a loop: found once
    // and kept with the instruction's view. Its library path is only ever named in the message
    // that it cannot be found, which a found one never shows.
    if (call.builtIn && step.memo && *step.memo) {
      call.builtInFound = *step.memo;
      if (!CallFunctionByName(call, result)) return StepResult::Abandoned;
    } else {
      char library[256], function[256];
      Expand(library, step.insn.String(cf::kLibrary), sizeof library);
      Expand(function, step.insn.String(cf::kFunction), sizeof function);
      call.library = library;
      call.function = function;
      if (call.builtIn && step.memo && std::strchr(step.insn.String(cf::kFunction), '%') == nullptr)
        *step.memo = FindBuiltInFor(call);
      call.builtInFound = step.memo ? *step.memo : 0;
      if (!CallFunctionByName(call, result)) return StepResult::Abandoned;
    }
  }
  return CarryOut(step, cf::kFlags, CallFunctionStep(flags, result));
}

}  // namespace vask::engine
