// Handlers: Get System Information.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::GetSystemInformation>(Step& step);

}  // namespace vask::engine
