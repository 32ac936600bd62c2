// The run loop around the interpreter, with the script's exit and abort handlers, and the outcome
// of a run. Portable: the engine supplies the interpreter and the host's fields through RunLoopHost.
#pragma once

#include <cstdint>

#include "stream/step.h"

namespace vask::engine {

enum class HandlerMode : std::uint8_t { None = 0, Exit = 1, Abort = 2 };

class RunLoopHost {
 public:
  virtual ~RunLoopHost() = default;
  virtual StepResult RunScript() = 0;  // Continue: call again; Ended; Abandoned
  virtual std::uint32_t cancelRequested() const = 0;
  virtual std::uint8_t ioError() const = 0;
  virtual void ClearCancelAndError() = 0;
  // Sets the program counter to the handler at `offset` from the start of the image; false when
  // the offset lies outside the image (after reporting it).
  virtual bool EnterHandler(std::uint32_t offset) = 0;
  virtual void DestroyWizardFrame() = 0;
};

struct RunLoopResult {
  StepResult result = StepResult::Continue;
  HandlerMode handlerMode = HandlerMode::None;
  // The run, or its exit handler, was abandoned through cancelRequested without an I/O error (the
  // user's Cancel), remembered before the abort handler clears the field.
  bool cancelSeen = false;
};

// Runs the script until it ends or is abandoned, giving each handler at most one chance.
RunLoopResult RunLoop(RunLoopHost& host, std::uint32_t exitHandlerOffset, std::uint32_t abortHandlerOffset);

// Which error the outcome reports: none, message 2 (write failure) or message 7 (read failure).
enum class OutcomeReport : std::uint8_t { None, WriteFailure, ReadFailure };

struct Outcome {
  bool success = false;  // false: failed or abandoned
  OutcomeReport report = OutcomeReport::None;
};

Outcome ComputeOutcome(StepResult result, std::uint32_t cancelRequested, std::uint8_t ioError);

// HostParams::runOutcome for the host: 0 success, 1 cancelled by the user, 2 failed.
std::uint32_t RunOutcomeFor(const Outcome& outcome, bool userLeft, bool cancelSeen);

}  // namespace vask::engine
