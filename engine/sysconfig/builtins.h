// The engine's built-in functions, exported as f0 to f34 (not every number is assigned) and
// called by scripts through Call Function with the built-in flag. Which numbers exist, their
// fields and which ones this build carries are declared once, in format/builtin_table.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "vask/format/builtin_fields.h"
#include "vask/format/dll_call_info.h"

namespace vask::engine {

using BuiltInFunction = std::uint32_t(WINAPI*)(vask::format::DllCallInfo44* info);

// The built-in this engine exports under `name` (the same function GetProcAddress would find), or
// null: only these may be called with the built-in convention.
BuiltInFunction FindBuiltInFunction(const char* name);
// True for any assigned built-in number, carried or not.
bool IsAssignedBuiltIn(const char* name);

// The export of built-in `kNumber`, for every row the table marks carried: defined by
// VASK_BUILT_IN beside the function's body, so that a carried row without a function does not link.
template <unsigned kNumber>
BuiltInFunction BuiltInExport();

// f16 counting a variable up by one (its current value, nothing appended, add one) on the
// parameter text as f16 would receive it: true when done (the variable held a plain counter, see
// builtin_rules.h); false, changing nothing, when f16 must be called. What f16 does on this path
// reads nothing else of its call block, so a caller may do it without making the call.
bool F16CountsUp(const char* parameters);

// The parameter string of a call block (empty without one), measured here rather than by the
// runtime's strlen: a built-in in a loop is called on every pass.
std::string_view ParameterText(const vask::format::DllCallInfo44* info);

}  // namespace vask::engine

// Defines built-in N: its export fN (which takes the 44-byte DllCallInfo and returns 0, or 1 for
// a failure already reported) and its entry in the engine's lookup. The body that follows gets its
// fields by name as `args` (vask::format::BuiltInArguments<N>) and the call block as `info`. Used
// at global scope. The export under the plain name comes from the linker directive written here
// (as an "fN = fN@4" line of engine.def would give it), so that engine.def lists no built-in; the
// assembler of PE objects has no section stack, and top-level assembly comes first in the object,
// where the section to return to is .text.
#define VASK_BUILT_IN(N)                                                                                      \
  __asm__(".section .drectve\n\t.ascii \" -export:f" #N "=f" #N "@4\"\n\t.text");                           \
  static std::uint32_t BuiltInBody##N(const vask::format::BuiltInArguments<N>& args,                          \
                                      vask::format::DllCallInfo44* info);                                     \
  extern "C" std::uint32_t WINAPI f##N(vask::format::DllCallInfo44* info) {                                   \
    return BuiltInBody##N(vask::format::BuiltInArguments<N>(vask::engine::ParameterText(info)), info);         \
  }                                                                                                           \
  template <>                                                                                                 \
  vask::engine::BuiltInFunction vask::engine::BuiltInExport<N>() {                                            \
    return f##N;                                                                                              \
  }                                                                                                           \
  static std::uint32_t BuiltInBody##N([[maybe_unused]] const vask::format::BuiltInArguments<N>& args,         \
                                      [[maybe_unused]] vask::format::DllCallInfo44* info)
