// RunScript: executes the instruction stream one instruction at a time from the program counter.
// Portable: the engine binds the screen refresh, the error report and the instruction handlers.
#pragma once

#include <cstdint>

#include "stream/decoded.h"
#include "stream/step.h"
#include "stream/walk.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

struct InterpreterHooks {
  volatile std::uint32_t* cancelRequested = nullptr;
  volatile std::uint8_t* ioError = nullptr;
  // One entry per row of the size table, by opcode; null only for undefined opcodes.
  const InstructionHandler* handlers = nullptr;
  void (*beforeInstruction)() = nullptr;  // clears the per-instruction state of the file layer
  void (*tail)() = nullptr;               // repaint and refresh the screen after an instruction
  // Reports a malformed script (an opcode without a size, an instruction not ending inside the
  // image) at `at`; RunScript then returns Abandoned with the program counter on the bad instruction.
  void (*reportMalformed)(const std::uint8_t* at, WalkFault fault) = nullptr;
  // Where the views of instructions already run are kept (null: every instruction is decoded
  // each time it runs).
  DecodedInstructions* decoded = nullptr;
};

// `pc` is the engine's program counter, moved in place; `view` describes the image it points
// into. Continue: call again; Ended or Abandoned: the run is over. Never returns Moved.
StepResult RunScript(const ScriptView& view, std::uint8_t*& pc, const InterpreterHooks& hooks);

}  // namespace vask::engine
