// What a step of Install File tells the one that called it. The interpreter's handler turns the
// instruction's result into its step result; nothing below the handler speaks in those terms.
#pragma once

namespace vask::engine {

enum class InstallStep {
  kGoOn,     // done, or nothing to do: the instruction goes on
  kStopped,  // the run's cancel or a failed write stopped it part way, nothing reported: the
             // machine is left as it was and the run ends at the instruction's end
  kAbandon,  // an error was reported: the installation is abandoned
};

}  // namespace vask::engine
