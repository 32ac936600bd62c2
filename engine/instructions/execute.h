// Handlers: Running programs.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::ExecuteProgram>(Step& step);

}  // namespace vask::engine
