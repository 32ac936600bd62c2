// The engine's program counter and the walking operations on it, bound to g_engine. Each step is
// checked against the end of the image; a step that cannot be made reports the script as damaged
// (message 7) and returns false or null, after which the caller abandons with -2.
#pragma once

#include <cstdint>

#include "script/walk.h"

namespace vask::engine {

// The image as the walk sees it (the host's bytes and the '?' after them).
ScriptView CurrentScript();

bool AdvanceInstruction();
bool SkipString();
std::uint8_t* NextString(std::uint8_t* p);
std::uint8_t* SkipToLanguage(std::uint8_t* cursor, int perLanguage);

// Reports a damaged script at `at` (message 7; LastErrorText says what and where).
void ReportMalformedScript(const std::uint8_t* at, WalkFault fault);

// One call of the interpreter (script/interpreter.h): 0 again, -1 ended, -2 abandoned.
int RunScript();

}  // namespace vask::engine
