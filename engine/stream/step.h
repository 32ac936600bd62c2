// What running one instruction gives back, and what a handler is handed. Portable.
#pragma once

#include <cstdint>

#include "stream/walk.h"
#include "vask/format/instruction_view.h"

namespace vask::engine {

enum class StepResult : std::uint8_t {
  Continue,   // run the per-instruction tail and go on with the next instruction
  Ended,      // the script has ended normally
  Abandoned,  // the installation is abandoned; the error has been reported
  Moved,      // the handler set the program counter itself: no tail this time
};

// The instruction being run. `pc` is the engine's program counter, standing on the instruction;
// a handler that skips a block moves it to the closing instruction (and returns Continue, so the
// tail steps over that one), a loop moves it to its head (and returns Moved).
struct Step {
  const vask::format::InstructionView& insn;
  std::uint8_t*& pc;
  const ScriptView& script;
  // The words kept with the instruction's view (DecodedInstructions::Memo), or null when views
  // are not kept.
  std::uintptr_t* memo = nullptr;
};

using InstructionHandler = StepResult (*)(Step&);

}  // namespace vask::engine
