// Handlers: Calling functions of extension libraries and the built-ins.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::CallFunction>(Step& step);

}  // namespace vask::engine
