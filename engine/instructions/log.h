// Handlers: The installation log.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::AddLogText>(Step& step);
template <> StepResult Execute<vask::format::Op::LogControl>(Step& step);

}  // namespace vask::engine
