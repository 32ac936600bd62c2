// Carrying out the block decisions of stream/blocks.h on the engine's script state: skipping a
// block, pushing a loop head, going back to one. Used by the block-opening handlers.
#pragma once

#include "stream/blocks.h"
#include "stream/step.h"

namespace vask::engine {

// Skips the block that the instruction at step.pc opens (or the rest after an Else): Continue with
// the program counter on the closing instruction, Ended when the script ended first, Abandoned
// (reported) when the stream is damaged.
StepResult SkipBlockFrom(Step& step);

// Writes the decided flags back, pushes the loop head when asked and skips or abandons as decided.
// A push onto a full LoopStack is a damaged script.
StepResult CarryOut(Step& step, const vask::format::DeclaredField& flagsField, const BlockStep& decision);

// End Block of a loop: back to the loop head, which runs again (Moved); a LoopStack that holds no
// head is a damaged script.
StepResult ReturnToLoopHead(Step& step);

}  // namespace vask::engine
