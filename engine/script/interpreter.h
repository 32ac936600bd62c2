// RunScript: executes the instruction stream one instruction at a time from the program counter.
// Portable: the engine binds the screen refresh, the error report and the instruction handlers.
//
// Results (also the handlers' results): 0 go on, -1 the script has ended, -2 abandoned.
// A handler may instead return kPcMoved when it has set the program counter itself (a loop jumping
// back, a block skipped); RunScript then returns 0 without the per-instruction tail.
#pragma once

#include <cstdint>

#include "script/walk.h"

namespace vask::engine {

inline constexpr int kContinue = 0;
inline constexpr int kEnded = -1;
inline constexpr int kAbandoned = -2;
inline constexpr int kPcMoved = 1;

using InstructionHandler = int (*)();

struct InterpreterHooks {
  volatile std::uint32_t* cancelRequested = nullptr;
  volatile std::uint8_t* ioError = nullptr;
  const InstructionHandler* handlers = nullptr;  // 32 entries, by opcode; null = not dispatched here
  void (*beforeInstruction)() = nullptr;  // clears the per-instruction state of the file layer
  void (*tail)() = nullptr;               // repaint and refresh the screen after an instruction
  // Reports a malformed script (an opcode without a size, an instruction not ending inside the
  // image) at `at`; RunScript then returns -2 with the program counter on the bad instruction.
  void (*reportMalformed)(const std::uint8_t* at, WalkFault fault) = nullptr;
};

// `pc` is the engine's program counter, moved in place. `view` must describe the image that `pc`
// points into.
int RunScript(const ScriptView& view, std::uint8_t*& pc, const InterpreterHooks& hooks);

}  // namespace vask::engine
