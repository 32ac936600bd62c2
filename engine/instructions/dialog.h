// Handlers: Custom dialog sets.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::CustomDialog>(Step& step);

}  // namespace vask::engine
