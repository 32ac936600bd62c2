// Handlers: System information into variables.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::GetSystemInformation>(Step& step);

}  // namespace vask::engine
