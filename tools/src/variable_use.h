// Variables the script reads but nothing sets: a mistyped name (`%MAINDIRR%`) expands to nothing
// at run time, and a destination built from it lands wherever the process stands.
#pragma once

#include <set>
#include <string>

#include "program.h"

namespace vask::tools {

// Adds warning 18 at the first read of every variable that the script reads (a %NAME% in an
// expanded text, the variable of an `if`/`while`) while no instruction of it sets one of that
// name (`set`, `sysinfo`, `tempname`, a built-in's result variable), the engine does not
// predefine it, and no `external NAME` declares it as set by an extension library, a DDE client
// or the answer file. Names are compared without regard to case, as the engine's expansion does.
void CheckVariableUse(Program& program);

// The upper-case names of the variables something sets: an instruction of the script, the engine's
// predefined ones, or an `external` declaration (dialog pages declare theirs so).
std::set<std::string> VariablesSet(const Program& program);

// The upper-case names of the variables one instruction sets, and of those a text reads (its
// %NAME% references).
std::set<std::string> VariablesSetBy(const format::Instruction& in);
std::set<std::string> VariablesReadIn(const std::string& text);

}  // namespace vask::tools
