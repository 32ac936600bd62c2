// Handlers: control flow: blocks and loops, the two-answer message, the end, and the no-ops.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::Inert>(Step& step);
template <> StepResult Execute<vask::format::Op::Skip>(Step& step);
template <> StepResult Execute<vask::format::Op::ExitInstallation>(Step& step);
template <> StepResult Execute<vask::format::Op::DisplayMessage>(Step& step);
template <> StepResult Execute<vask::format::Op::IfWhile>(Step& step);
template <> StepResult Execute<vask::format::Op::Else>(Step& step);
template <> StepResult Execute<vask::format::Op::EndBlock>(Step& step);

}  // namespace vask::engine
