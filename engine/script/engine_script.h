// The engine's program counter and the interpreter, bound to the engine's script state. A walk
// step that cannot be made reports the script as damaged (message 7) and fails, after which the
// caller abandons.
#pragma once

#include <cstdint>

#include "stream/step.h"
#include "stream/walk.h"

namespace vask::engine {

// The image as the walk sees it (the host's bytes and the '?' after them).
ScriptView CurrentScript();

// Moves the program counter to the next instruction; false (reported) when it cannot.
bool AdvanceInstruction();

// Reports a damaged script at `at` (message 7; LastErrorText says what and where).
void ReportMalformedScript(const std::uint8_t* at, WalkFault fault);

// One call of the interpreter (script/interpreter.h) with the handler table and the
// per-instruction steps bound: Continue again, Ended or Abandoned. The handlers stand above this
// folder, so their folder defines it (instructions/run_script.cpp).
StepResult RunScript();

}  // namespace vask::engine
