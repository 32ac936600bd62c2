// Calling functions of extension libraries and the built-ins.
#include "instructions/call.h"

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
    char library[256], function[256];
    Expand(library, step.insn.String(cf::kLibrary), sizeof library);
    Expand(function, step.insn.String(cf::kFunction), sizeof function);
    FunctionCall call;
    call.builtIn = (flags & cf::kBuiltIn) != 0;
    call.library = library;
    call.function = function;
    call.parameters = step.insn.String(cf::kParameters);
    if (!CallFunctionByName(call, result)) return StepResult::Abandoned;
  }
  return CarryOut(step, cf::kFlags, CallFunctionStep(flags, result));
}

}  // namespace vask::engine
