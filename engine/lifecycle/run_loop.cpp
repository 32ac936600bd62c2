#include "lifecycle/run_loop.h"

#include "vask/format/host_params.h"

namespace vask::engine {

RunLoopResult RunLoop(RunLoopHost& host, std::uint32_t exitHandlerOffset, std::uint32_t abortHandlerOffset) {
  RunLoopResult out;
  int result = 0;
  while (true) {
    while (host.cancelRequested() == 0 && host.ioError() == 0 && result == 0) result = host.RunScript();
    // The abort handler runs for a run already lost; a cancel seen in it does not change why.
    if (out.handlerMode != HandlerMode::Abort && result != -1 && !out.cancelSeen)
      out.cancelSeen = host.cancelRequested() != 0 && host.ioError() == 0;
    // A cancel or error that stands before a call of RunScript (result still 0: one set before the
    // run, or during an instruction that moved the program counter itself) ends the run at once,
    // without a handler; the outcome then reports it.
    if (result == 0) break;
    host.DestroyWizardFrame();
    if (out.handlerMode != HandlerMode::None) break;
    if (result == -1 && exitHandlerOffset != 0) {
      out.handlerMode = HandlerMode::Exit;
      if (!host.EnterHandler(exitHandlerOffset)) {
        result = -2;
        break;
      }
      result = 0;
    } else if (result == -2 && abortHandlerOffset != 0) {
      out.handlerMode = HandlerMode::Abort;
      host.ClearCancelAndError();
      if (!host.EnterHandler(abortHandlerOffset)) {
        result = -2;
        break;
      }
      result = 0;
    } else {
      break;
    }
  }
  if (result == 0 || out.handlerMode == HandlerMode::Abort) result = -2;
  out.result = result;
  return out;
}

Outcome ComputeOutcome(int result, std::uint32_t cancelRequested, std::uint8_t ioError) {
  Outcome o;
  if (ioError != 0) {
    o.code = -2;
    o.report = ioError == vask::format::kIoWriteFailed ? OutcomeReport::WriteFailure : OutcomeReport::ReadFailure;
  } else if (cancelRequested != 0) {
    o.code = -2;
  } else {
    o.code = result == -1 ? -1 : -2;
  }
  return o;
}

std::uint32_t RunOutcomeFor(const Outcome& outcome, bool userLeft, bool cancelSeen) {
  if (outcome.code == -1) return vask::format::kOutcomeSuccess;
  if (userLeft || cancelSeen) return vask::format::kOutcomeCancelled;
  return vask::format::kOutcomeFailed;
}

}  // namespace vask::engine
