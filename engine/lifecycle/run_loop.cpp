#include "lifecycle/run_loop.h"

#include "vask/format/host_params.h"

namespace vask::engine {

RunLoopResult RunLoop(RunLoopHost& host, std::uint32_t exitHandlerOffset, std::uint32_t abortHandlerOffset) {
  RunLoopResult out;
  int result = 0;
  while (true) {
    while (host.cancelRequested() == 0 && host.ioError() == 0 && result == 0) result = host.RunScript();
    // A cancel or error seen between calls ends the run as abandoned.
    if (result == 0) result = -2;
    host.DestroyWizardFrame();
    if (out.handlerMode == HandlerMode::None && result == -2 && !out.cancelSeen)
      out.cancelSeen = host.cancelRequested() != 0 && host.ioError() == 0;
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
  if (out.handlerMode == HandlerMode::Abort) result = -2;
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
