// Calling functions of extension libraries and the built-ins.
#include "instructions/call.h"

#include <cstring>

#include "script/block_steps.h"
#include "stream/blocks.h"
#include "stream/decoded.h"
#include "sysconfig/builtins.h"
#include "sysconfig/function_call.h"
#include "ui/progress.h"
#include "variables/variables.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

using vask::format::Op;

namespace {

// The words Call Function keeps with its view.
constexpr std::size_t kFound = 0;            // the built-in its name found
constexpr std::size_t kPlainParameters = 1;  // nonzero: the parameter text has no references
static_assert(kPlainParameters < DecodedInstructions::kMemoWords);

}  // namespace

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
    // and kept with the instruction's view (word 0). Its library path is only ever named in the
    // message that it cannot be found, which a found one never shows. Word 1 says that the
    // parameter text has no references either, so that it is what the function would receive.
    std::uintptr_t* const memo = step.memo;
    if (call.builtIn && memo && memo[kFound]) {
      // A counter of a loop counted up by f16 needs nothing of the call but the text.
      if (memo[kPlainParameters] && memo[kFound] == reinterpret_cast<std::uintptr_t>(BuiltInExport<16>()) &&
          F16CountsUp(call.parameters))
        return CarryOut(step, cf::kFlags, CallFunctionStep(flags, 0));
      call.builtInFound = memo[kFound];
      if (!CallFunctionByName(call, result)) return StepResult::Abandoned;
    } else {
      char library[256], function[256];
      Expand(library, step.insn.String(cf::kLibrary), sizeof library);
      Expand(function, step.insn.String(cf::kFunction), sizeof function);
      call.library = library;
      call.function = function;
      if (call.builtIn && memo && std::strchr(step.insn.String(cf::kFunction), '%') == nullptr) {
        memo[kFound] = FindBuiltInFor(call);
        memo[kPlainParameters] = std::strchr(call.parameters, '%') == nullptr &&
                                 std::strlen(call.parameters) < cf::kParameterLimit;
      }
      call.builtInFound = memo ? memo[kFound] : 0;
      if (!CallFunctionByName(call, result)) return StepResult::Abandoned;
    }
  }
  return CarryOut(step, cf::kFlags, CallFunctionStep(flags, result));
}

}  // namespace vask::engine
